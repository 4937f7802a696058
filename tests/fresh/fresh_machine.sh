#!/usr/bin/env bash
# make test-fresh: the committed checkout on a minimal Debian root of one release (the
# suite given, trixie when none is) that has only git and make, in a chroot. make run
# as root on a scripted session, make test as root, make install in two places and make
# uninstall of each, the suite built by clang, the static checks and a short fuzzing
# run, make test as an ordinary user, the package built by the user (after the command
# that its hint gives root) and by root, in two clones, and found the same, checked by
# lintian and hardening-check, installed, used and removed through apt. Prints how long
# each step took; fails naming the step that failed.
#
# The bootstrapped root is cached in build/fresh, one a suite; each run unpacks it into
# a new tree and removes that tree at the end, whatever the end.
set -uo pipefail

if [[ $(id -u) != 0 ]]; then
  echo "fresh: make test-fresh needs root (debootstrap, chroot, mount); run it as root" >&2
  exit 1
fi

# A mount namespace of its own: what is mounted here vanishes with this process, even
# when it is killed outright.
if [[ ${FRESH_MOUNT_NAMESPACE:-} != "$$" ]]; then
  exec env FRESH_MOUNT_NAMESPACE=$$ unshare --mount --propagation private bash "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel) || exit 1
# shellcheck source=tests/fresh/chroot_tree.sh
source "$here/chroot_tree.sh"
# shellcheck source=tests/fresh/steps.sh
source "$here/steps.sh"

suite=${1:-trixie}
[[ $suite =~ ^[a-z]+$ ]] || { echo "fresh: $suite is not the name of a Debian suite" >&2; exit 1; }
work=$repo/build/fresh
cache=$work/$suite-minbase.tar
tree=$work/tree.$$
bootstrap=$work/bootstrap.$$
logs=$work/logs
jobs=${JOBS:-$(nproc)}
export DEBIAN_FRONTEND=noninteractive

step_name="setting up"
step_pid=""
step_count=0
started_all=$SECONDS

# Each step in a process group of its own, its output in a log; a signal that comes
# meanwhile is taken at once, not after the step.
run_step() {
  local name=$1 started status log
  shift
  step_name=$name
  step_count=$((step_count + 1))
  log="$logs/$step_count-${name//[^A-Za-z0-9]/-}.log"
  started=$SECONDS
  "$@" >"$log" 2>&1 </dev/null &
  step_pid=$!
  wait "$step_pid"
  status=$?
  step_pid=""
  echo "fresh: $name: $((SECONDS - started)) s"
  if ((status != 0)); then
    echo "fresh: FAILED: $name (exit status $status); the end of $log:" >&2
    tail -n 40 "$log" | sed 's/^/  | /' >&2
    exit 1
  fi
}

stop_step() {
  [[ -n $step_pid ]] || return 0
  kill -TERM -- "-$step_pid" 2>/dev/null
  wait "$step_pid" 2>/dev/null
  kill -KILL -- "-$step_pid" 2>/dev/null
  step_pid=""
}

# Both trees are taken down, even when the first one cannot be.
teardown() {
  local status=$? started=$SECONDS dir released=1
  trap '' INT TERM
  stop_step
  for dir in "$bootstrap" "$tree"; do
    release_tree "$dir" || { echo "fresh: FAILED: taking down $dir; left in place" >&2; released=0; }
  done
  if ((released)); then
    echo "fresh: unmount and remove the tree: $((SECONDS - started)) s"
  else
    status=1
  fi
  echo "fresh: total: $((SECONDS - started_all)) s"
  exit "$status"
}

on_signal() {
  echo "fresh: FAILED: interrupted by SIG$1 during: $step_name" >&2
  exit "$2"
}

install_host_tools() {
  local missing=() package
  for package in debootstrap debian-archive-keyring; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "fresh: installing ${missing[*]}"
  apt-get update </dev/null && apt-get install -y "${missing[@]}" </dev/null
}

main() {
  local mirror
  mkdir -p "$logs" && rm -f "$logs"/*.log || exit 1
  remove_stale_trees "$work" || { echo "fresh: FAILED: removing an earlier run's tree" >&2; exit 1; }
  install_host_tools || { echo "fresh: FAILED: installing debootstrap" >&2; exit 1; }
  mirror=$(bash "$here/debian_mirror.sh" "$suite") || exit 1
  echo "fresh: $suite, commit $(git -C "$repo" rev-parse --short HEAD), mirror $mirror, $jobs jobs"
  [[ -z $(git -C "$repo" status --porcelain --untracked-files=no) ]] ||
    echo "fresh: changes not committed are not part of the check"
  [[ -f $cache ]] || run_step "debootstrap $suite minbase" bootstrap_cache "$cache" "$bootstrap" "$mirror" "$suite"
  run_step "unpack the cached root" unpack_tree "$cache" "$tree" "$mirror" "$suite"
  step_name="mount /proc, /dev, /dev/pts"
  mount_tree "$tree" || { echo "fresh: FAILED: $step_name" >&2; exit 1; }
  run_step "clone the checkout" clone_checkout
  run_step "make run as root" make_run_as_root
  run_step "make test as root" make_test_as_root
  run_step "make install in two places, make uninstall of each" make_install_twice
  run_step "make test-clang" make_test_clang
  run_step "make lint" make_lint
  run_step "make fuzz, $FUZZ_SECONDS s a target" make_fuzz
  run_step "make test as $CHECK_USER" make_test_as_user
  run_step "make package as $CHECK_USER, after the hint" make_package_as_user
  run_step "make package as root, lintian, the same bytes" make_package
  run_step "install, check, run and remove the package" package_round_trip
  echo "fresh: all steps passed ($suite)"
}

set -m
trap teardown EXIT
trap 'on_signal INT 130' INT
trap 'on_signal TERM 143' TERM
main "$@"
