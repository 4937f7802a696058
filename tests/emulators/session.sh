#!/usr/bin/env bash
# Runs inside the terminal emulator: the terminal's settings and the keys it sends are
# recorded before and after the program, so that the driver can compare them.
#   session.sh DIR PROGRAM FRAME_FILE
# DIR receives: stty.before, stty.after (stty -g), keys.before, keys.after (the probe
# keys as hex), colour.before, colour.after (the answers to the cursor and default
# foreground colour queries, where the terminal gives them), shape.before, shape.after
# (the answer to the cursor shape request, DECRQSS), keyboard.before, keyboard.after
# (the kitty keyboard protocol's flags, CSI ? u), program.pid, status (the program's
# exit status), and the markers probing.before, probing.after and done. At each probe
# the screen shows a red bar on its top row and the cursor on row 3, column 1, so that
# the driver can measure the grid and see the cursor in screenshots.
set -u
dir=$1
program=$2
frameFile=$3
readonly kProbeEnd=z  # the last of the keys that the driver presses at a probe

# The terminal's answers to the questions $1, followed by a primary device attributes
# request, which every terminal answers: its reply (ESC [ ? ... c) ends the read, so a
# terminal that answers none of the questions costs no wait. Prints the answers before
# it as hex.
ask() {
  local answer="" byte=""
  printf '%s\033[c' "$1" >/dev/tty
  while IFS= read -r -s -n 1 -d '' byte; do
    answer+=$byte
    [[ $answer =~ $'\033'\[\?[0-9\;]*c$ ]] && break
  done
  answer=${answer%$'\033'[?*}
  printf '%s' "$answer" | od -An -tx1 | tr -d ' \n'
}

# Records the answers: the cursor and default foreground colours (OSC 12 ; ? and
# OSC 10 ; ?), the cursor shape (DECRQSS), the keyboard protocol's flags (CSI ? u); then
# draws the probe screen and records the keys the driver presses up to a "z", as hex.
probe() {
  local when=$1 keys="" IFS=
  stty raw -echo
  ask $'\033]12;?\033\\\033]10;?\033\\' >"$dir/colour.$when"
  ask $'\033P$q q\033\\' >"$dir/shape.$when"
  ask $'\033[?u' >"$dir/keyboard.$when"
  printf '\033[H\033[2J\033[41m%80s\033[0m\033[3;1H' '' >/dev/tty
  : >"$dir/probing.$when"
  read -r -s -d "$kProbeEnd" keys
  printf '%s' "$keys" | od -An -tx1 | tr -d ' \n' >"$dir/keys.$when.part"
  mv "$dir/keys.$when.part" "$dir/keys.$when"
}

stty -g >"$dir/stty.before"
probe before
stty "$(cat "$dir/stty.before")"
# The program in the foreground, under the pid that the driver reads.
(
  echo "$BASHPID" >"$dir/program.pid.part"
  mv "$dir/program.pid.part" "$dir/program.pid"
  # By a relative name: the directory part is the host's, not checked by the name rules.
  cd "$(dirname "$frameFile")" && exec "$program" "$(basename "$frameFile")"
)
echo $? >"$dir/status.part"
mv "$dir/status.part" "$dir/status"
stty -g >"$dir/stty.after"
probe after
stty "$(cat "$dir/stty.before")"
: >"$dir/done"
