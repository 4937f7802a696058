# shellcheck shell=bash
# Waits of the emulator tests. Each waits for an event (a file appearing, a write to a
# file, a change of the program's state) up to a generous overall limit; none waits for
# a fixed time. The state checks are loops that look every 10 ms until the state is
# there. Sourced by run_emulator.sh.

WAIT_LIMIT=${WAIT_LIMIT:-30}  # seconds, the limit of one wait

# Waits until the file $1 exists.
waitForFile() {
  local file=$1 deadline=$((SECONDS + WAIT_LIMIT))
  while [[ ! -e $file ]]; do
    ((SECONDS < deadline)) || return 1
    inotifywait -qq -t 1 -e create -e moved_to "$(dirname "$file")" 2>/dev/null || true
  done
}

# Watches the file $1 for writes, logging them to $2, from now on: keys sent after this
# returns cannot be answered by a write that the watch misses.
startWatch() {
  local file=$1 log=$2
  : >"$log"
  : >"$log.ready"
  inotifywait -m -e modify --format '%e' "$file" >"$log" 2>"$log.ready" &
  WATCH_PID=$!
  local deadline=$((SECONDS + WAIT_LIMIT))
  until grep -q 'Watches established' "$log.ready"; do
    ((SECONDS < deadline)) && kill -0 "$WATCH_PID" 2>/dev/null || return 1
    inotifywait -qq -t 1 -e modify "$log.ready" 2>/dev/null || true
  done
}

# Waits until the watch of startWatch saw a write.
waitForWrite() {
  local log=$1 deadline=$((SECONDS + WAIT_LIMIT))
  until [[ -s $log ]]; do
    ((SECONDS < deadline)) || return 1
    inotifywait -qq -t 1 -e modify "$log" 2>/dev/null || true
  done
}

stopWatch() {
  if [[ -n ${WATCH_PID:-} ]]; then
    kill "$WATCH_PID" 2>/dev/null
    wait "$WATCH_PID" 2>/dev/null
  fi
  WATCH_PID=
}

# What the process $1 does: "key" while it sleeps waiting for the terminal without a
# time limit (poll or ppoll with no timeout), "timed" in a wait with a limit (the pause
# before "Hit any key"), "busy" otherwise, "gone" once it has ended. x86-64 numbers.
programState() {
  local pid=$1 state syscall
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
  [[ -n $state && $state != Z ]] || { echo gone; return; }
  read -r -a syscall <"/proc/$pid/syscall" 2>/dev/null || { echo busy; return; }
  case "${syscall[0]}:${syscall[3]:-}" in
    7:0xffffffff | 7:0xffffffffffffffff | 271:0x0) [[ $state == S ]] && echo key || echo busy ;;
    7:* | 271:*) echo timed ;;
    *) echo busy ;;
  esac
}

# The bytes that the process $1 has written so far.
bytesWritten() {
  awk '/^wchar:/ {print $2}' "/proc/$1/io" 2>/dev/null || echo 0
}

# Waits until the program $1 waits for a key.
waitForKeyWait() {
  local pid=$1 deadline=$((SECONDS + WAIT_LIMIT)) state
  while state=$(programState "$pid") && [[ $state != key ]]; do
    [[ $state != gone ]] && ((SECONDS < deadline)) || return 1
    sleep 0.01
  done
}

# Waits until the program $1 has been through its pause before "Hit any key" (seen in
# its timed wait, or at least $3 bytes written since it had written $2) and then waits
# for a key.
waitForKeyWaitAfterPause() {
  local pid=$1 writtenBefore=$2 bytes=$3 deadline=$((SECONDS + WAIT_LIMIT)) paused=0 state
  while state=$(programState "$pid"); do
    [[ $state != gone ]] && ((SECONDS < deadline)) || return 1
    [[ $state == timed ]] && paused=1
    (($(bytesWritten "$pid") >= writtenBefore + bytes)) && paused=1
    [[ $paused == 1 && $state == key ]] && return 0
    sleep 0.01
  done
}
