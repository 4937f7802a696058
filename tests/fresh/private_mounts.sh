#!/usr/bin/env bash
# Runs a command in a mount namespace of its own whose mounts reach no other namespace,
# so that what the command mounts vanishes with it, even when it is killed outright.
# unshare's own "--propagation private" makes / private and fails where / is not a
# mount point, as in a plain chroot; there the namespace keeps the propagation that it
# inherits (a mount under a private one stays private), and the command's own
# unmounts, which its traps make on every way out, take its mounts down.
set -euo pipefail

if [[ ${1:-} != --inside ]]; then
  exec unshare --mount --propagation unchanged bash "$0" --inside "$@"
fi
shift
if ! mount --make-rprivate / 2>/dev/null; then
  echo "fresh: / is not a mount point here (a plain chroot): mounts keep the propagation of the one that holds /" >&2
fi
exec "$@"
