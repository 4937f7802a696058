#!/usr/bin/env bash
# Prints the URI of the Debian archive that this machine's apt sources use for the
# bookworm suite: one-line entries in sources.list and *.list, deb822 stanzas in
# *.sources. The first enabled binary ("deb") entry wins. Exits 1 when there is none.
set -euo pipefail

apt_dir=${APT_SOURCES_DIR:-/etc/apt}
suite=${1:-bookworm}

# "deb [options] URI SUITE COMPONENTS..." lines; comments and deb-src skipped.
one_line_uris() {
  awk -v suite="$suite" '
    { sub(/#.*/, ""); gsub(/\[[^]]*\]/, "") }
    $1 == "deb" && $3 == suite { print $2 }
  ' "$@"
}

# Stanzas are separated by blank lines; a field may go on in indented lines.
deb822_uris() {
  awk -v suite="$suite" '
    function has(list, word,   n, i, items) {
      n = split(list, items, /[ \t]+/)
      for (i = 1; i <= n; i++) if (items[i] == word) return 1
      return 0
    }
    function finish(   n, i, uris) {
      if (has(f["types"], "deb") && has(f["suites"], suite) && !has(tolower(f["enabled"]), "no")) {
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

uri=$(candidates | head -n 1)
if [[ -z $uri ]]; then
  echo "fresh: no apt source under $apt_dir lists the Debian suite $suite" >&2
  exit 1
fi
echo "${uri%/}"
