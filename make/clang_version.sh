#!/usr/bin/env bash
# Prints the version N of the clang tools that make test-clang, make fuzz and make lint
# use (the Debian packages clang-N, clang-tidy-N and libclang-rt-N-dev): the newest of
# those that apt offers and those already installed, 15 or later, since the code needs
# std::source_location. An installed compiler counts when it compiles a probe that uses
# it; an offered version when apt has a candidate for all three packages. Root with no
# package lists yet gets them first. Exits 1, saying why, when there is none.
set -uo pipefail

minimum=15

# A C++20 compiler that has std::source_location.
compiles_probe() {
  printf '#include <source_location>\nint main() { return std::source_location::current().line() == 0; }\n' |
    "$1" -std=c++20 -x c++ -fsyntax-only - >/dev/null 2>&1
}

installed_versions() {
  local compiler version
  for compiler in /usr/bin/clang++-[0-9]*; do
    version=${compiler##*-}
    [[ $version =~ ^[0-9]+$ ]] && ((version >= minimum)) || continue
    [[ -x $compiler ]] && compiles_probe "$compiler" && echo "$version"
  done
}

# Versions for which apt has a candidate of clang-N, clang-tidy-N and libclang-rt-N-dev:
# the package lists name the candidates of all of them at once.
offered_versions() {
  local names
  names=$(apt-cache pkgnames clang- 2>/dev/null | grep -E '^clang-[0-9]+$' | sed 's/^clang-//' |
    while read -r version; do
      ((version >= minimum)) && echo "clang-$version clang-tidy-$version libclang-rt-$version-dev"
    done)
  [[ -n $names ]] || return 0
  # shellcheck disable=SC2086 # one word a package
  apt-cache policy $names 2>/dev/null | awk '
    /^[^ ].*:$/ { name = substr($1, 1, length($1) - 1) }
    $1 == "Candidate:" && $2 != "(none)" { offered[name] = 1 }
    END {
      for (name in offered) {
        if (name !~ /^clang-[0-9]+$/) continue
        version = substr(name, 7)
        if (("clang-tidy-" version) in offered && ("libclang-rt-" version "-dev") in offered) print version
      }
    }'
}

newest() {
  { installed_versions; offered_versions; } | sort -n | tail -n 1
}

version=$(newest)
if [[ -z $version && $(id -u) == 0 ]]; then
  echo "Reading the package lists to find clang:" >&2
  apt-get update >&2 && version=$(newest)
fi
if [[ -z $version ]]; then
  echo "No clang $minimum or later is installed or offered by apt." >&2
  [[ $(id -u) == 0 ]] || echo "Read the package lists first, as root: apt-get update" >&2
  exit 1
fi
echo "$version"
