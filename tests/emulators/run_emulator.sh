#!/usr/bin/env bash
# One terminal emulator on the running X server ($DISPLAY): opens it at 80 x 25 on
# session.sh, which runs the program on a fresh copy of the sample frame file; checks in
# screenshots that the cursor shows at a prompt, as an underline and in insert mode as a
# block; types the key table of cases.txt with xdotool and checks each result in the
# file's bytes; ends the program through "Hit any key to return to system" with
# Shift-Left (or the end key that emulators.txt gives); then checks that the
# terminal's settings, the keys it sends and its cursor and foreground colours are as
# before.
#   run_emulator.sh NAME PROGRAM WORK_DIR
# Prints one line per check ("ok ...", "FAIL ..." or, for what known.txt lists, "known
# ..."); exits 1 when any check failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/waits.sh"
source "$here/cursor.sh"

name=$1
program=$2
dir=$3/$name
frameFile=$dir/sample.frm
readonly kVolumeOffset=45  # frame 1's Volume, 0-based
readonly kProbeKeys="Up KP_Enter alt+1 Insert Home z"
readonly kPromptRow=23 kPromptColumn=15  # the blank after "Enter Volume? "
failures=0

report() {  # ok|FAIL|known, what
  printf '%-6s %-14s %s\n' "$1" "$name" "$2"
  [[ $1 != FAIL ]] || failures=$((failures + 1))
}

IFS='|' read -r _ _ command endKey < <(awk -F'|' -v n="$name" '$1 == n' "$here/emulators.txt")
[[ -n $command ]] || { report FAIL "no such emulator in emulators.txt"; exit 1; }
endKey=${endKey:-shift+Left}
rm -rf "$dir" && mkdir -p "$dir/home"
cp "$here/../../examples/sample.frm" "$frameFile"

emulatorPid=
cleanUp() {
  stopWatch
  [[ -n $emulatorPid ]] && kill "$emulatorPid" 2>/dev/null && wait "$emulatorPid" 2>/dev/null
}
trap cleanUp EXIT

# Default settings: a home of its own, so that no user's resources or files count.
# shellcheck disable=SC2086 # the command is words
HOME=$dir/home LC_ALL=C.UTF-8 $command "$here/session.sh" "$dir" "$program" "$frameFile" \
  >"$dir/emulator.log" 2>&1 &
emulatorPid=$!

fail() {
  report FAIL "$1"
  exit 1
}

# The window once it is mapped: the focus cannot go to one that is not, and an emulator
# may name its window (with its pid) before it maps it.
window=$(timeout "$WAIT_LIMIT" xdotool search --sync --onlyvisible --pid "$emulatorPid" \
  2>/dev/null | tail -1)
[[ -n $window ]] || fail "no window"
timeout "$WAIT_LIMIT" xdotool windowfocus --sync "$window" 2>/dev/null ||
  fail "the window did not take the focus"

# The keys as the terminal sends them before the program: one probe of session.sh. Where
# the terminal does not report its cursor shape, the cursor at the probe is seen in a
# screenshot first (its lit pixels in the cell, in probeCursor.before or .after).
pressProbeKeys() {
  local probeGrid
  waitForFile "$dir/probing.$1" || fail "the shell did not reach the probe $1 the program"
  if [[ ! -s $dir/shape.$1 ]]; then
    probeGrid=$(waitForGrid "$window" "$dir/probe.$1.png") &&
      waitForLitCell "$window" "$probeGrid" 3 1 "$dir/probeCursor.$1.png" >"$dir/probeCursor.$1"
  fi
  # shellcheck disable=SC2086
  xdotool key --delay 20 $kProbeKeys
  waitForFile "$dir/keys.$1" || fail "the probe keys $1 the program did not arrive"
}
pressProbeKeys before

waitForFile "$dir/program.pid" || fail "the program did not start"
programPid=$(cat "$dir/program.pid")
waitForKeyWait "$programPid" || fail "the program never waited for a key"

volume() { od -An -tu1 -j "$kVolumeOffset" -N1 "$frameFile" | tr -d ' '; }

# With SCREENSHOTS set to a folder, the screenshot $dir/$1.png goes there as
# NAME-$1.png, in 16 colours and without its metadata, for the README.
keepPicture() {
  [[ -n ${SCREENSHOTS:-} && -s $dir/$1.png ]] || return 0
  mkdir -p "$SCREENSHOTS" &&
    imageMagick convert "$dir/$1.png" -strip -colors 16 "PNG8:$SCREENSHOTS/$name-$1.png"
}

# The summary, once a screenshot shows its title bar.
waitForGrid "$window" "$dir/summary.png" >/dev/null && keepPicture summary

# The frame prompt: frame 1, at whose command keys the checks below begin and end.
xdotool key --delay 20 1 Return
waitForKeyWait "$programPid" || fail "frame 1 was not shown"

# The cursor at "Enter Volume?", on the blank after the prompt: the underline, and after
# Insert the block. An empty line then ends the prompt (it stores 0).
checkCursor() {  # shape, what it is
  local seen known
  known=$(awk -F'|' -v n="$name" '$1 == n && $2 == "cursor" {print $3}' "$here/known.txt")
  if [[ -n $known ]]; then
    report known "the cursor as $2: $known"
  elif [[ -z $grid ]]; then
    report FAIL "the cursor as $2: no 80 x 25 grid under a title bar in the screenshot"
  elif seen=$(waitForCursor "$window" "$grid" "$kPromptRow" "$kPromptColumn" "$1" \
    "$dir/cursor.$1.png"); then
    report ok "the cursor shows as $2 ($seen)"
  else
    report FAIL "the cursor does not show as $2 ($seen)"
  fi
}
xdotool key v
waitForKeyWait "$programPid" || fail "no prompt for the Volume"
grid=$(waitForGrid "$window" "$dir/screen.png") && cp "$dir/screen.png" "$dir/prompt.png" &&
  keepPicture prompt
checkCursor underline "an underline at a prompt"
xdotool key Insert
waitForKeyWait "$programPid" || fail "the program did not come back to its keys after Insert"
checkCursor block "a block in insert mode"
startWatch "$frameFile" "$dir/writes" || fail "no watch on the frame file"
xdotool key Return
if ! waitForWrite "$dir/writes" || ! waitForKeyWait "$programPid"; then
  fail "the empty line after the cursor checks did not end the prompt"
fi
stopWatch

# The case's keys, Volume and note for this emulator: an exception "name=volume" is what
# the same keys store there; "name:keys=volume" gives other keys, that show what the
# emulator does instead, and what they store.
applyExceptions() {
  local exception owner list
  IFS=, read -r -a list <<<"$exceptions"
  for exception in "${list[@]}"; do
    owner=${exception%%=*}
    if [[ $owner == "$name" ]]; then
      expected=${exception#*=} note=" (its own key table)"
    elif [[ $owner == "$name:"* ]]; then
      keys=${owner#*:} expected=${exception#*=} note=" (its own key table)" shownKeys="$keys "
    fi
  done
}

# Where the terminal speaks the kitty keyboard protocol (it reported its flags), the
# program reads its keys exactly, as the PC keyboard gives them: the exceptions of the
# legacy encodings do not apply there, and the cases of exact_cases.txt run too.
exactKeys=
[[ -s $dir/keyboard.before ]] && exactKeys=1

# One case of cases.txt at "Enter Volume?", from the command keys back to them.
runCase() {
  local got
  startWatch "$frameFile" "$dir/writes" || fail "no watch on the frame file"
  # shellcheck disable=SC2086
  xdotool key --delay 20 v $keys
  if waitForWrite "$dir/writes"; then
    waitForKeyWait "$programPid" || fail "$case: the program did not come back to its keys"
    got=$(volume)
    if [[ $got == "$expected" ]]; then
      report ok "$case${note:+: ${shownKeys}stored $expected$note}"
    else
      report FAIL "$case: ${shownKeys}stored $got, not $expected$note"
    fi
  else
    report FAIL "$case: ${shownKeys}nothing was stored"
    xdotool key Escape Return  # back to the command keys, whatever was typed
    waitForKeyWait "$programPid" || fail "$case: the program did not come back to its keys"
  fi
  stopWatch
}
while IFS='|' read -r case keys expected exceptions; do
  [[ -z $case || $case == \#* ]] && continue
  note='' shownKeys=''
  [[ -n $exactKeys ]] || applyExceptions
  runCase
done < <(cat "$here/cases.txt"; [[ -z $exactKeys ]] || cat "$here/exact_cases.txt")

# A report, then "Hit any key to return to system", answered by the end key.
xdotool key --delay 20 n
waitForKeyWait "$programPid" || fail "no frame prompt"
written=$(bytesWritten "$programPid")
xdotool key --delay 20 minus 1 Return
waitForKeyWaitAfterPause "$programPid" "$written" 31 || fail "no wait after the report"
xdotool key "$endKey"
if waitForFile "$dir/status"; then
  report ok "Hit any key ends on $endKey (status $(cat "$dir/status"))"
else
  report FAIL "Hit any key ignored $endKey"
  xdotool key Return
  waitForFile "$dir/status" || fail "the program did not end"
fi

# After the end: the settings, the keys the terminal sends (keypad transmit, meta) and
# the cursor and foreground colours it reports are those of before.
pressProbeKeys after
waitForFile "$dir/done" || fail "the shell did not finish"
compare() {  # what, file stem
  if cmp -s "$dir/$2.before" "$dir/$2.after"; then
    report ok "$1 as before"
  else
    report FAIL "$1 changed: $(cat "$dir/$2.before") -> $(cat "$dir/$2.after")"
  fi
}
compare "terminal settings (stty -g)" stty
compare "keys sent ($kProbeKeys)" keys
compare "cursor and foreground colours reported" colour
compare "keyboard protocol flags reported (CSI ? u)" keyboard
if [[ -s $dir/shape.before ]]; then
  compare "cursor shape reported (DECRQSS)" shape
elif [[ ! -s $dir/probeCursor.before || ! -s $dir/probeCursor.after ]]; then
  report FAIL "the cursor shape: no cursor seen at a probe (${dir##*/}/probe*.png)"
elif sameCursorLook "$(cat "$dir/probeCursor.before")" "$(cat "$dir/probeCursor.after")"; then
  report ok "cursor shape as before in screenshots ($(cat "$dir/probeCursor.after"))"
else
  report FAIL "cursor shape changed in screenshots: $(cat "$dir/probeCursor.before") -> $(cat "$dir/probeCursor.after")"
fi
exit $((failures > 0))
