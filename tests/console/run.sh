#!/usr/bin/env bash
# The Linux console test: Debian's kernel in qemu-system-x86_64 (software emulation,
# VGA text mode, no display), from an initramfs of busybox and the program with its
# libraries, whose first process (init.sh) runs the program on tty1 on a copy of the
# sample frame file. Keys go in through qemu's monitor (sendkey); the screen is read
# from its screendump (a PPM: the colour of each cell, the cursor's rows in a cell);
# the exit status and the edited byte come back on the serial line. Checks the colours
# of the summary and the frame view, both cursor shapes, the edit's byte, and the
# console's colours and cursor after the end.
#   run.sh PROGRAM
# KEEP_WORK=1 keeps the folder of the run's files; WAIT_LIMIT sets the limit of each wait
# in seconds. Prints one line per check; exits 1 when any check failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
WAIT_LIMIT=${WAIT_LIMIT:-120}
readonly kPromptRow=23 kPromptColumn=15  # the blank after "Enter Volume? "
# The VGA palette as qemu draws it (its DAC's 6 bits a channel, shifted by 2).
readonly kLightGrey=a8a8a8 kYellow=ffff57 kBlack=000000 kRed=a80000 kBlue=0000a8

work=$(mktemp -d /tmp/cuepatch-console.XXXXXX)
qemuPid='' watchPid='' monitorPid=''
failures=0
cleanUp() {
  for pid in $qemuPid $watchPid $monitorPid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  exec 3>&-
  if [[ -n ${KEEP_WORK:-} ]]; then
    echo "kept: $work"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanUp EXIT

report() {  # ok|FAIL, what
  printf '%-6s %-14s %s\n' "$1" console "$2"
  [[ $1 == ok ]] || failures=$((failures + 1))
}
fail() {
  report FAIL "$1"
  exit 1
}

# The initramfs: busybox, init.sh as /init, the program and the libraries it loads.
tree=$work/tree
mkdir -p "$tree"/{bin,dev,proc,sys,tmp,work}
cp /bin/busybox "$tree/bin/busybox"
cp "$here/init.sh" "$tree/init"
chmod +x "$tree/init"
cp "$program" "$tree/cuepatch"
cp "$here/../../examples/sample.frm" "$tree/work/sample.frm"
while read -r library; do
  mkdir -p "$tree$(dirname "$library")"
  cp -L "$library" "$tree$library"
done < <(ldd "$program" | grep -o '/[^ ]*')
(cd "$tree" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initrd.gz" ||
  fail "no initramfs"
kernel=$(find /boot -maxdepth 1 -name 'vmlinuz-*-amd64' | sort -V | tail -1)
[[ -r $kernel ]] || fail "no kernel in /boot (package linux-image-amd64)"

# Every file qemu finishes writing in the work folder, by name, from now on.
: >"$work/written"
inotifywait -q -m -e close_write --format %f "$work" >"$work/written" 2>/dev/null &
watchPid=$!
mkfifo "$work/monitor.in" "$work/monitor.out"
qemu-system-x86_64 -accel tcg -m 256 -kernel "$kernel" -initrd "$work/initrd.gz" \
  -append "console=tty1 quiet loglevel=0 nomodeset vt.global_cursor_default=1" \
  -display none -vga std -no-reboot -monitor "pipe:$work/monitor" \
  -serial "file:$work/serial.log" >"$work/qemu.log" 2>&1 &
qemuPid=$!
exec 3>"$work/monitor.in"
cat "$work/monitor.out" >"$work/monitor.log" &
monitorPid=$!
monitor() { echo "$*" >&3; }

# Waits until the serial line has shown the text $1.
waitForSerial() {
  local deadline=$((SECONDS + WAIT_LIMIT))
  until grep -q "$1" "$work/serial.log" 2>/dev/null; do
    ((SECONDS < deadline)) && kill -0 "$qemuPid" 2>/dev/null || return 1
    inotifywait -qq -t 1 -e modify "$work/serial.log" 2>/dev/null || true
  done
}

# A screendump, as "r g b" lines in $work/pixels, its size in width and height. Each
# has a name of its own (a count in $work/shots: the waits run in subshells), so that
# the one written is the one asked for.
echo 0 >"$work/shots"
screenshot() {
  local shot deadline=$((SECONDS + WAIT_LIMIT)) header name
  shot=$(($(cat "$work/shots") + 1))
  echo "$shot" >"$work/shots"
  name=shot$shot.ppm
  monitor "screendump $work/$name"
  until grep -qx "$name" "$work/written"; do
    ((SECONDS < deadline)) || return 1
    inotifywait -qq -t 1 -e modify "$work/written" 2>/dev/null || true
  done
  header=$(head -n 3 "$work/$name" | wc -c)
  read -r width height < <(head -n 2 "$work/$name" | tail -n 1)
  tail -c +$((header + 1)) "$work/$name" | od -An -v -tu1 -w3 >"$work/pixels"
  cp "$work/$name" "$work/last.ppm"
  rm -f "$work/$name"
}
cellAwk() {  # awk variables...
  awk -v width="$width" -v cw=$((width / 80)) -v ch=$((height / 25)) "$@" \
    -f "$here/cells.awk" "$work/pixels"
}
rowColours() { cellAwk -v row="$1"; }
cursorRows() { cellAwk -v row="$1" -v column="$2"; }

# Screenshots until each of the rows given as "row=colours" shows those colour pairs,
# up to WAIT_LIMIT; prints the rows of the last one that differ.
waitForRows() {
  local deadline=$((SECONDS + WAIT_LIMIT)) spec row want seen differ
  while :; do
    screenshot || return 1
    differ=""
    for spec in "$@"; do
      row=${spec%%=*} want=${spec#*=}
      seen=$(rowColours "$row")
      [[ $seen == "$want" ]] || differ+="row $row: $seen; "
    done
    [[ -z $differ ]] && return 0
    ((SECONDS < deadline)) || { echo "$differ"; return 1; }
  done
}

# Screenshots until the cursor shows in the cell at row $1, column $2 with its lit rows
# as $3 says (underline: in the lowest quarter; half: from the middle down), up to
# WAIT_LIMIT: it blinks. Prints the rows seen last.
waitForCursorRows() {
  local deadline=$((SECONDS + WAIT_LIMIT)) first last cellHeight
  while :; do
    screenshot || return 1
    read -r first last < <(cursorRows "$1" "$2")
    cellHeight=$((height / 25))
    if ((first >= 0)); then
      case $3 in
        underline) ((4 * first >= 3 * cellHeight)) && { echo "rows $first to $last"; return 0; } ;;
        half) ((2 * first >= cellHeight - 2 && 2 * first <= cellHeight + 2 && 8 * last >= 7 * cellHeight)) &&
          { echo "rows $first to $last"; return 0; } ;;
      esac
    fi
    ((SECONDS < deadline)) || { echo "rows $first to $last"; return 1; }
  done
}

keys() { local key; for key in "$@"; do monitor "sendkey $key"; done; }

# With SCREENSHOTS set to a folder, the last screendump goes there as console-$1.png, in
# 16 colours (ImageMagick's convert, or its magick).
keepPicture() {
  [[ -n ${SCREENSHOTS:-} ]] || return 0
  local convert=convert
  command -v magick >/dev/null && convert="magick convert"
  mkdir -p "$SCREENSHOTS" &&
    $convert "$work/last.ppm" -strip -colors 16 "PNG8:$SCREENSHOTS/console-$1.png"
}

waitForSerial "console: started" || fail "the kernel did not start init ($(tail -c 300 "$work/qemu.log"))"
lightGrey=$kLightGrey/$kBlack yellow=$kYellow/$kBlack
if differ=$(waitForRows "1=$kYellow/$kRed" "3=$lightGrey $yellow" "5=$yellow" \
  "7=$kYellow/$kBlue"); then
  report ok "the summary in its PC colours (light grey after yellow stays light grey)"
else
  report FAIL "the summary's colours: $differ"
fi
keys 1 ret
if differ=$(waitForRows "11=$lightGrey" "12=$lightGrey" "14=$yellow" "18=$yellow" \
  "20=$lightGrey $kYellow/$kBlue" "21=$lightGrey"); then
  report ok "the frame view in its PC colours"
else
  report FAIL "the frame view's colours: $differ"
fi
keys v
if seen=$(waitForCursorRows "$kPromptRow" "$kPromptColumn" underline); then
  report ok "the cursor at a prompt: the underline ($seen)"
  keepPicture prompt
else
  report FAIL "the cursor at a prompt is no underline ($seen)"
fi
keys insert
if seen=$(waitForCursorRows "$kPromptRow" "$kPromptColumn" half); then
  report ok "the cursor in insert mode: the lower half of the cell ($seen)"
else
  report FAIL "the cursor in insert mode is not the lower half of the cell ($seen)"
fi
keys 4 2 ret q
waitForSerial "console: ended" || fail "the program did not end"
read -r status volume < <(sed -n 's/^console: status \([0-9]*\) volume \([0-9]*\).*/\1 \2/p' \
  "$work/serial.log")
[[ $status == 0 ]] && report ok "exit status 0" || report FAIL "exit status ${status:-none}"
[[ $volume == 42 ]] && report ok "the edit stored Volume 42" ||
  report FAIL "Volume is ${volume:-unknown}, not 42"
if differ=$(waitForRows "25=$lightGrey"); then
  report ok "after the end, text in the console's own colours"
else
  report FAIL "after the end: $differ"
fi
if seen=$(waitForCursorRows 25 9 underline); then
  report ok "after the end, the console's own cursor shown ($seen)"
else
  report FAIL "after the end, the console's cursor is not its own ($seen)"
fi
monitor quit
exit $((failures > 0))
