#!/usr/bin/env bash
# The emulator tests: an X server of its own (Xvfb), then each emulator in turn
# (run_emulator.sh), and a summary of the checks and the time each emulator took.
# Exits 1 when any check failed.
#   run.sh PROGRAM [EMULATOR...]   (default: every emulator of emulators.txt)
# KEEP_WORK=1 keeps the folder of each run's files (the terminal's answers, the logs);
# WAIT_LIMIT sets the limit of each wait in seconds.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/waits.sh"

program=$(realpath "$1")
shift
emulators=("$@")
if ((${#emulators[@]} == 0)); then
  mapfile -t emulators < <(awk -F'|' '!/^#/ && NF > 1 {print $1}' "$here/emulators.txt")
fi

work=$(mktemp -d /tmp/cuepatch-emulators.XXXXXX)
serverPid=
cleanUp() {
  if [[ -n $serverPid ]]; then
    kill "$serverPid" 2>/dev/null
    wait "$serverPid" 2>/dev/null
  fi
  if [[ -n ${KEEP_WORK:-} ]]; then
    echo "kept: $work"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanUp EXIT
# The emulators' runtime files (Qt's, kitty's sockets) in this run's own folder, gone
# with it, rather than a /tmp/runtime-$USER left behind.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

# The server picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
serverPid=$!
deadline=$((SECONDS + WAIT_LIMIT))
until [[ -s $work/display ]]; do
  if ((SECONDS >= deadline)) || ! kill -0 "$serverPid" 2>/dev/null; then
    cat "$work/xvfb.log"
    echo "Xvfb did not start"
    exit 1
  fi
  inotifywait -qq -t 1 -e modify "$work/display" 2>/dev/null || true
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

status=0
declare -A seconds
for emulator in "${emulators[@]}"; do
  started=$SECONDS
  if "$here/packages.sh" absent "$emulator"; then
    printf '%-6s %-14s %s\n' absent "$emulator" "this Debian release has no package for it" |
      tee -a "$work/results"
  else
    "$here/run_emulator.sh" "$emulator" "$program" "$work" | tee -a "$work/results"
    ((PIPESTATUS[0] == 0)) || status=1
  fi
  seconds[$emulator]=$((SECONDS - started))
done
echo
count() {  # result, emulator
  awk -v r="$1" -v e="$2" '$1 == r && $2 == e' "$work/results" | wc -l
}
printf '%-14s %6s  %6s  %6s  %7s\n' emulator ok failed known seconds
for emulator in "${emulators[@]}"; do
  if (($(count absent "$emulator") > 0)); then
    printf '%-14s %s\n' "$emulator" "absent: this Debian release has no package for it"
    continue
  fi
  printf '%-14s %6d  %6d  %6d  %7d\n' "$emulator" "$(count ok "$emulator")" \
    "$(count FAIL "$emulator")" "$(count known "$emulator")" "${seconds[$emulator]}"
done
exit "$status"
