#!/usr/bin/env bash
# The layer check of make lint, on a small tree of its own: a clean tree passes (a unit
# test may include a folder below the ones its folder uses); an upward include, a
# library file including test support, a unit test reaching above its folder, and a
# terminal or file header outside the folders that may use them are each refused with
# the file, the line and the rule.
set -euo pipefail
checker=$(realpath "$(dirname "$0")/../make/check_layers.sh")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
git init -q .
mkdir ends low high terminal framefile console tests tests/support
printf 'ends: \nlow: ends\nhigh: low\nterminal: ends\nframefile: terminal\nconsole: terminal\n' >layers.txt
printf '#include <termios.h>\n#include <csignal>\n#include <fcntl.h>\n' >terminal/tty.cc
printf '#include <fcntl.h>\n#include <unistd.h>\n#include <string>\n' >framefile/file.cc
printf '#include <string>\n#include "terminal/tty.h"\n' >console/console.cc
printf '#include <termios.h>\n#include <poll.h>\n' >console/console_test.cc
touch terminal/tty.h
printf '#include "ends/end.h"\n' >low/low.cc
printf '#include "low/low.h"\n' >high/high.cc
printf '#include "ends/end.h"\n#include "tests/support/fake.h"\n' >high/high_test.cc
printf '#include "high/high.h"\n' >tests/outside_test.cc
touch ends/end.h low/low.h high/high.h tests/support/fake.h
git add -A
bash "$checker" layers.txt . >out.txt || { echo "clean tree refused:"; cat out.txt; exit 1; }

expect_refused() {  # file, line to append, expected message part
  cp "$1" "$1.kept"; printf '%s\n' "$2" >>"$1"
  if bash "$checker" layers.txt . >out.txt; then echo "not refused: $2 in $1"; exit 1; fi
  grep -qF "$3" out.txt || { echo "unexpected message for $1:"; cat out.txt; exit 1; }
  mv "$1.kept" "$1"
}
expect_refused low/low.cc '#include "high/high.h"' \
  'low/low.cc:2: includes high/high.h, but low/ may include only low, ends'
expect_refused low/low.h '#include "tests/support/fake.h"' \
  'low/low.h:1: includes tests/support/fake.h, but low/ may include only low, ends'
printf '' >low/low_test.cc; git add low/low_test.cc
expect_refused low/low_test.cc '#include "high/high.h"' \
  'low/low_test.cc:1: includes high/high.h, but low/ may include only low, ends, tests/support'
expect_refused console/console.cc '#include <termios.h>' \
  'console/console.cc:3: includes <termios.h>, which only terminal/ may include'
expect_refused console/console.cc '#include <csignal>' \
  'console/console.cc:3: includes <csignal>, which only terminal/ may include'
expect_refused framefile/file.cc '#include <poll.h>' \
  'framefile/file.cc:4: includes <poll.h>, which only terminal/ may include'
expect_refused console/console.cc '#include <fcntl.h>' \
  'console/console.cc:3: includes <fcntl.h>, which only terminal/, framefile/ may include'
echo "layer check: clean tree passes, seven breaches refused"
