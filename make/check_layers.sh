#!/usr/bin/env bash
# Refuses every include that breaks the layers. The rules come from the build folder's
# layers.txt, which CMakeLists.txt writes from its cuepatch_layer lines ("folder: uses"):
# a file of a folder may include its own folder's headers and those of the folders it
# uses; a unit test beside the code (*_test.cc) may also include every folder below its
# own, through the folders it uses, and the test support in tests/support/. Files
# outside the layers (tests/, fuzz/, bench/) may include any of them.
# System headers too: the terminal's (termios, ioctl, poll, signals, pseudo-terminals)
# only in terminal/, the file calls' only in terminal/ and framefile/, so that the
# platform stays behind its one boundary. Unit tests are free of this rule: they drive
# pseudo-terminals, pipes and signals themselves.
set -euo pipefail
# The second argument is the tree to check (default: this checkout).
layers=$(realpath "${1:?usage: check_layers.sh BUILD_DIR/layers.txt [TREE]}")
cd "${2:-$(dirname "$0")/..}"

declare -A uses
while IFS=: read -r folder list; do
  [ -n "$folder" ] && uses[$folder]="${list# }"
done <"$layers"

# Every folder below `folder`, through the folders it uses.
below() {
  local seen=" " queue=(${uses[$1]}) next
  while [ ${#queue[@]} -gt 0 ]; do
    next=${queue[0]}; queue=("${queue[@]:1}")
    case "$seen" in *" $next "*) continue;; esac
    seen="$seen$next "; queue+=(${uses[$next]})
  done
  echo $seen
}

# Each system header kept to a few folders: "header ...: folder ... (what it is for)".
system_rules=(
  "termios.h sys/ioctl.h poll.h sys/poll.h signal.h sys/signal.h csignal pty.h: terminal (the terminal's own headers)"
  "fcntl.h unistd.h sys/stat.h dirent.h sys/file.h: terminal framefile (the file calls)"
)

# Reports every system header of `file` (of `folder`) that its folder may not include.
check_system_headers() {
  local file=$1 folder=$2 rule headers folders line included
  while IFS=: read -r line included; do
    for rule in "${system_rules[@]}"; do
      headers=" ${rule%%:*} "
      folders=${rule#*: }; folders=${folders%% (*}
      case "$headers" in *" $included "*) ;; *) continue;; esac
      case " $folders " in *" $folder "*) continue;; esac
      echo "$file:$line: includes <$included>, which only $(echo $folders | sed -E 's#([a-z]+)#\1/#g; s#/ #/, #g') may" \
        "include (${rule##*(}"
      status=1
    done
  done < <(grep -n -o -E '^#include <[^>]+>' "$file" | sed -E 's/^([0-9]+):#include <(.*)>$/\1:\2/')
}

status=0
for folder in "${!uses[@]}"; do
  direct="$folder ${uses[$folder]}"
  for_tests="$folder $(below "$folder") tests/support"
  while IFS= read -r file; do
    allowed=$direct
    case "$file" in
      *_test.cc) allowed=$for_tests;;
      *) check_system_headers "$file" "$folder";;
    esac
    while IFS=: read -r line included; do
      case " $allowed " in *" ${included%/*} "*) continue;; esac
      echo "$file:$line: includes $included, but $folder/ may include only" \
        "$(echo $allowed | sed 's/ /, /g') (the layers in CMakeLists.txt)"
      status=1
    done < <(grep -n -o -E '^#include "[^"]+"' "$file" | sed -E 's/^([0-9]+):#include "(.*)"$/\1:\2/')
  done < <(git ls-files "$folder/*.cc" "$folder/*.h" | grep -E "^$folder/[^/]+$")
done
exit $status
