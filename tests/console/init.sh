#!/bin/busybox sh
# shellcheck shell=dash
# The first process of the console test's initramfs (busybox): runs the program on tty1
# under TERM=linux, as a login there would, with tty1 as its controlling terminal; then
# reports its exit status and the frame file's Volume byte on the serial line, writes a
# line after the program's end in the console's colours in force at its bottom row, and
# stays, as the first process must, until the driver takes the last screenshot.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
export TERM=linux HOME=/ PATH=/bin
echo "console: started" >/dev/ttyS0
cd /work || exit 1
exec 0<>/dev/tty1 1>&0 2>&0
# The subshell is no process group leader, so setsid makes it a session of its own in
# place, and -c gives it tty1 as its controlling terminal.
(exec setsid -c /cuepatch sample.frm)
status=$?
# Frame 1's Volume, at 0-based offset 45.
volume=$(od -An -tu1 -j45 -N1 sample.frm | tr -d ' ')
printf '\033[25;1Hrestored' >/dev/tty1
echo "console: status $status volume $volume" >/dev/ttyS0
echo "console: ended" >/dev/ttyS0
while :; do sleep 3600; done
