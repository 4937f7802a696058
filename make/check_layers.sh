#!/usr/bin/env bash
# Refuses every include that breaks the layers. The rules come from the build folder's
# layers.txt, which CMakeLists.txt writes from its cuepatch_layer lines ("folder: uses"):
# a file of a folder may include its own folder's headers and those of the folders it
# uses; a unit test beside the code (*_test.cc) may also include every folder below its
# own, through the folders it uses, and the test support in tests/support/. Files
# outside the layers (tests/, fuzz/, bench/) may include any of them.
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

status=0
for folder in "${!uses[@]}"; do
  direct="$folder ${uses[$folder]}"
  for_tests="$folder $(below "$folder") tests/support"
  while IFS= read -r file; do
    allowed=$direct
    case "$file" in *_test.cc) allowed=$for_tests;; esac
    while IFS=: read -r line included; do
      case " $allowed " in *" ${included%/*} "*) continue;; esac
      echo "$file:$line: includes $included, but $folder/ may include only" \
        "$(echo $allowed | sed 's/ /, /g') (the layers in CMakeLists.txt)"
      status=1
    done < <(grep -n -o -E '^#include "[^"]+"' "$file" | sed -E 's/^([0-9]+):#include "(.*)"$/\1:\2/')
  done < <(git ls-files "$folder/*.cc" "$folder/*.h" | grep -E "^$folder/[^/]+$")
done
exit $status
