#!/usr/bin/env bash
# The Debian packages of the emulators of emulators.txt: with "offered", those that this
# release has (the others are left out of the tests here, with a line each on standard
# error); with "absent NAME", whether this release has no package for the emulator NAME.
# Reads apt's package lists; where there are none yet, as root, it fetches them first.
#   packages.sh offered | absent NAME
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Whether apt knows a version of the package to install (installed, or in its lists).
hasCandidate() {
  local policy
  policy=$(apt-cache policy "$1" 2>/dev/null </dev/null)
  [[ $policy == *$'\n  Candidate: '[^\(]* ]]
}

haveLists() {
  compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null
}

if ! haveLists && [[ $(id -u) == 0 ]]; then
  apt-get update >&2 || exit 1
fi
case $1 in
  offered)
    haveLists || { echo "packages.sh: apt has no package lists" >&2; exit 1; }
    while IFS='|' read -r name package _; do
      if hasCandidate "$package"; then
        echo "$package"
      else
        echo "$name: this Debian release has no package $package, so it is left out" >&2
      fi
    done < <(grep -v '^#' "$here/emulators.txt")
    ;;
  absent)
    package=$(awk -F'|' -v n="$2" '$1 == n {print $2}' "$here/emulators.txt")
    [[ -n $package ]] && haveLists && ! hasCandidate "$package"
    ;;
  *) exit 2 ;;
esac
