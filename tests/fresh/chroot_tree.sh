# shellcheck shell=bash
# A throw-away Debian root to run commands in: made from a cached bootstrap, with /proc,
# /dev and /dev/pts mounted, and taken down again so that nothing stays mounted and no
# file of the host is touched. Sourced by fresh_machine.sh.
#
# The caller runs in a mount namespace of its own, so a run that is killed outright
# leaves no mount behind on the host either. The /dev bind is read-only: device nodes
# stay usable, but nothing that walks the tree can delete the host's nodes through it.
# /dev/pts stays writable: GNU screen (a test terminal) gives each window's terminal to
# its user, which a read-only bind refuses; its nodes cannot be removed in any case.

TREE_MOUNTS=()

# The bootstrap of a suite, kept as a tarball; each run unpacks it into new trees. It
# is the minimal root alone (with the certificates that an https mirror needs), so that
# the root a package is built in holds nothing but what the build asks for.
bootstrap_cache() {
  local cache=$1 target=$2 mirror=$3 suite=$4
  mkdir "$target" || return 1
  debootstrap --variant=minbase --include=ca-certificates \
    "$suite" "$target" "$mirror" </dev/null || { release_tree "$target"; return 1; }
  # Written inside the bootstrap first, so that an interrupted run leaves no part of it.
  unmount_tree "$target" &&
    tar --numeric-owner -C "$target" --exclude=./bootstrap.tar -cf "$target/bootstrap.tar" . &&
    mv "$target/bootstrap.tar" "$cache" &&
    remove_tree "$target"
}

# A new tree from the cache, its apt pointed at the mirror of this run.
unpack_tree() {
  local cache=$1 tree=$2 mirror=$3 suite=$4
  mkdir "$tree" &&
    tar --numeric-owner -C "$tree" -xpf "$cache" &&
    echo "deb $mirror $suite main" >"$tree/etc/apt/sources.list" &&
    cp -L /etc/resolv.conf "$tree/etc/resolv.conf"
}

mount_tree() {
  local tree=$1
  mount -t proc proc "$tree/proc" && TREE_MOUNTS+=("$tree/proc") &&
    bind /dev "$tree/dev" && mount -o remount,bind,ro "$tree/dev" &&
    bind /dev/pts "$tree/dev/pts"
}

bind() {
  local source=$1 target=$2
  mount --bind "$source" "$target" || return 1
  TREE_MOUNTS+=("$target")
}

# Mount points at or under a folder, deepest (most recently mounted) last as in
# /proc/self/mounts; the kernel writes a space in a path as \040. The folder goes to awk
# through the environment, which, unlike -v, leaves backslashes as they are.
mounts_under() {
  local dir escaped
  dir=$(realpath -m "$1") && [[ $dir == /?* && -r /proc/self/mounts ]] || return 1
  escaped=$(printf '%s' "$dir" | sed 's/\\/\\134/g; s/ /\\040/g; s/\t/\\011/g')
  MOUNTS_DIR=$escaped awk '
    { dir = ENVIRON["MOUNTS_DIR"] }
    $2 == dir || index($2, dir "/") == 1 { print $2 }
  ' /proc/self/mounts | sed 's/\\040/ /g; s/\\011/\t/g; s/\\134/\\/g'
}

# False also when the mounts cannot be read: a tree is never removed on a guess.
nothing_mounted_under() {
  local left
  left=$(mounts_under "$1") && [[ -z $left ]]
}

# Processes whose root or working folder lies in the tree hold its mounts busy.
processes_in() {
  local dir=$1
  find /proc/[0-9]*/root /proc/[0-9]*/cwd -maxdepth 0 -printf '%p %l\n' 2>/dev/null |
    PROCESSES_DIR=$dir awk '{
      dir = ENVIRON["PROCESSES_DIR"]; link = substr($0, index($0, " ") + 1)
      if (link == dir || index(link, dir "/") == 1) { split($1, parts, "/"); print parts[3] }
    }' | sort -u
}

# TERM first; what is still there after a grace period gets KILL.
stop_processes_in() {
  local dir signal pids
  dir=$(realpath -m "$1") && [[ $dir == /?* ]] || return 1
  for signal in TERM KILL; do
    for _ in $(seq 50); do
      pids=$(processes_in "$dir")
      [[ -z $pids ]] && return 0
      # shellcheck disable=SC2086
      kill -s "$signal" $pids 2>/dev/null
      sleep 0.1
    done
  done
  [[ -z $(processes_in "$dir") ]]
}

# Stops what runs in the tree, unmounts in reverse order of mounting, then whatever a
# command inside mounted on its own (debootstrap mounts /proc and /sys); a lazy detach
# only for a mount that stays busy. True when nothing is left mounted under the tree.
unmount_tree() {
  local tree=$1 index point
  [[ -e $tree ]] || return 0
  stop_processes_in "$tree" || echo "fresh: processes still run in $tree" >&2
  for ((index = ${#TREE_MOUNTS[@]} - 1; index >= 0; index--)); do
    point=${TREE_MOUNTS[index]}
    [[ $point == "$tree"/* ]] || continue
    umount "$point" || umount -l "$point" || echo "fresh: cannot unmount $point" >&2
    unset 'TREE_MOUNTS[index]'
  done
  TREE_MOUNTS=("${TREE_MOUNTS[@]}")
  mounts_under "$tree" | tac | while IFS= read -r point; do
    umount "$point" || umount -l "$point"
  done
  nothing_mounted_under "$tree"
}

release_tree() {
  unmount_tree "$1" && remove_tree "$1"
}

# Removes a tree only when nothing is mounted under it, and never across a file system.
remove_tree() {
  local tree=$1
  [[ -e $tree ]] || return 0
  if ! nothing_mounted_under "$tree"; then
    printf 'fresh: not removing %s, still mounted:\n%s\n' "$tree" "$(mounts_under "$tree")" >&2
    return 1
  fi
  rm -rf --one-file-system -- "$tree"
}

# Trees of runs that were killed outright (named after the process that made them):
# whatever still runs in them is stopped and they are removed.
remove_stale_trees() {
  local work=$1 dir pid
  for dir in "$work"/tree.* "$work"/clean.* "$work"/bootstrap.*; do
    [[ -d $dir ]] || continue
    pid=${dir##*.}
    [[ $pid != "$$" ]] && kill -0 "$pid" 2>/dev/null && continue
    echo "fresh: removing $dir, left by an earlier run"
    release_tree "$dir" || return 1
  done
}
