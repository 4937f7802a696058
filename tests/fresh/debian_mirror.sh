#!/usr/bin/env bash
# Prints the URI of the Debian archive that this machine's apt sources use, for a fresh
# root of the suite given (trixie when none is): the archive serves every release, so
# the entry looked for is the one of this machine's own release (its codename in
# os-release) or of a suite name (stable, testing, ...); not -security or -updates, which
# other archives serve. One-line entries in sources.list and *.list, deb822 stanzas in
# *.sources; the first enabled binary ("deb") entry wins. Exits 1 when there is none,
# or when that archive has no such suite.
set -euo pipefail

apt_dir=${APT_SOURCES_DIR:-/etc/apt}
os_release=${OS_RELEASE_FILE:-/etc/os-release}
wanted_suite=${1:-trixie}
codename=$(. "$os_release" 2>/dev/null && echo "${VERSION_CODENAME:-}") || codename=""
suites="$codename stable oldstable testing unstable sid"

# "deb [options] URI SUITE COMPONENTS..." lines; comments and deb-src skipped.
one_line_uris() {
  awk -v suites="$suites" '
    BEGIN { n = split(suites, list, " "); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
    { sub(/#.*/, ""); gsub(/\[[^]]*\]/, "") }
    $1 == "deb" && ($3 in wanted) { print $2 }
  ' "$@"
}

# Stanzas are separated by blank lines; a field may go on in indented lines.
deb822_uris() {
  awk -v suites="$suites" '
    function has(list, word,   n, i, items) {
      n = split(list, items, /[ \t]+/)
      for (i = 1; i <= n; i++) if (items[i] == word) return 1
      return 0
    }
    function has_any(list, words,   n, i, items) {
      n = split(words, items, " ")
      for (i = 1; i <= n; i++) if (has(list, items[i])) return 1
      return 0
    }
    function finish(   n, i, uris) {
      if (has(f["types"], "deb") && has_any(f["suites"], suites) && !has(tolower(f["enabled"]), "no")) {
        n = split(f["uris"], uris, /[ \t]+/)
        for (i = 1; i <= n; i++) if (uris[i] != "") { print uris[i]; break }
      }
      delete f; key = ""
    }
    /^#/ { next }
    /^[ \t]*$/ { finish(); next }
    /^[ \t]/ { if (key != "") f[key] = f[key] " " $0; next }
    { key = tolower(substr($0, 1, index($0, ":") - 1)); f[key] = substr($0, index($0, ":") + 1) }
    END { finish() }
  ' "$@"
}

candidates() {
  local file
  for file in "$apt_dir/sources.list" "$apt_dir"/sources.list.d/*.list; do
    [[ -f $file ]] && one_line_uris "$file"
  done
  for file in "$apt_dir"/sources.list.d/*.sources; do
    [[ -f $file ]] && deb822_uris "$file"
  done
  return 0
}

# The archive's description of the suite, fetched as apt fetches it.
serves_suite() {
  local release
  release=$(mktemp) || return 1
  /usr/lib/apt/apt-helper download-file "$1/dists/$wanted_suite/Release" "$release" >/dev/null 2>&1
  local status=$?
  rm -f "$release"
  return "$status"
}

uri=$(candidates | head -n 1)
if [[ -z $uri ]]; then
  echo "fresh: no apt source under $apt_dir lists a Debian archive (suites $suites)" >&2
  exit 1
fi
uri=${uri%/}
if [[ ${FRESH_MIRROR_CHECK:-1} == 1 ]] && ! serves_suite "$uri"; then
  echo "fresh: the Debian archive $uri (from $apt_dir) does not serve the suite $wanted_suite" >&2
  exit 1
fi
echo "$uri"
