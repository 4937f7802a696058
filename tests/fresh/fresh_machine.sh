#!/usr/bin/env bash
# make test-fresh: the committed checkout on a minimal Debian root of one release (the
# suite given, trixie when none is), in a chroot, given only git and make. make run as
# root on a scripted session, make test as root, make install in two places and make
# uninstall of each, the suite built by clang, the static checks, the emulator tests
# with the release's own emulators and a short fuzzing run, the fresh check's mount
# namespace in a plain chroot, make test as an ordinary user, the package built by the
# user (after the command that its hint gives root) and by root, in two clones, and found
# the same. Then, in a second, clean root, the source package built from its .dsc with
# only its Build-Depends, checked by lintian, installed, run, checked by hardening-check,
# tested by autopkgtest and removed (tests/fresh/clean_root_steps.sh). Prints how long
# each step took, and lintian's and hardening-check's findings; fails naming the step
# that failed.
#
# The bootstrapped root is cached in build/fresh, one a suite; each run unpacks it into
# new trees and removes them at the end, whatever the end.
set -uo pipefail

if [[ $(id -u) != 0 ]]; then
  echo "fresh: make test-fresh needs root (debootstrap, chroot, mount); run it as root" >&2
  exit 1
fi

here=$(cd "$(dirname "$0")" && pwd)

# A mount namespace of its own: what is mounted here vanishes with this process, even
# when it is killed outright (tests/fresh/private_mounts.sh).
if [[ ${FRESH_MOUNT_NAMESPACE:-} != "$$" ]]; then
  exec env FRESH_MOUNT_NAMESPACE=$$ bash "$here/private_mounts.sh" bash "$0" "$@"
fi

repo=$(git -C "$here" rev-parse --show-toplevel) || exit 1
# shellcheck source=tests/fresh/chroot_tree.sh
source "$here/chroot_tree.sh"
# shellcheck source=tests/fresh/steps.sh
source "$here/steps.sh"
# shellcheck source=tests/fresh/clean_root_steps.sh
source "$here/clean_root_steps.sh"

suite=${1:-trixie}
[[ $suite =~ ^[a-z]+$ ]] || { echo "fresh: $suite is not the name of a Debian suite" >&2; exit 1; }
work=$repo/build/fresh
cache=$work/$suite-minbase-only.tar
tree=$work/tree.$$
clean=$work/clean.$$
bootstrap=$work/bootstrap.$$
logs=$work/logs
jobs=${JOBS:-$(nproc)}
export DEBIAN_FRONTEND=noninteractive

step_name="setting up"
step_log=/dev/null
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
  step_log=$log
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

# Lines of the last step's log that match PATTERN (an extended regular expression),
# with the COUNT lines after each, shown in the run's own output.
show_from_log() {
  grep -E --no-group-separator -A "${2:-0}" -- "$1" "$step_log" | sed 's/^/fresh:   /'
}

stop_step() {
  [[ -n $step_pid ]] || return 0
  kill -TERM -- "-$step_pid" 2>/dev/null
  wait "$step_pid" 2>/dev/null
  kill -KILL -- "-$step_pid" 2>/dev/null
  step_pid=""
}

# Every tree is taken down, even when the first one cannot be.
teardown() {
  local status=$? started=$SECONDS dir released=1
  trap '' INT TERM
  stop_step
  for dir in "$bootstrap" "$tree" "$clean"; do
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
  run_step "install git and make" install_checkout_tools
  run_step "clone the checkout" clone_checkout
  run_step "make run as root" make_run_as_root
  run_step "make test as root" make_test_as_root
  run_step "make install in two places, make uninstall of each" make_install_twice
  run_step "make test-clang" make_test_clang
  run_step "make lint" make_lint
  run_step "make test-emulators" make_test_emulators
  run_step "make fuzz, $FUZZ_SECONDS s a target" make_fuzz
  run_step "the mount namespace in a plain chroot" private_mounts_in_chroot
  run_step "make test as $CHECK_USER" make_test_as_user
  run_step "make package as $CHECK_USER, after the hint" make_package_as_user
  run_step "make package as root, lintian, the same bytes" make_package
  run_step "unpack a clean root" unpack_tree "$cache" "$clean" "$mirror" "$suite"
  step_name="mount /proc, /dev, /dev/pts in the clean root"
  mount_tree "$clean" || { echo "fresh: FAILED: $step_name" >&2; exit 1; }
  run_step "copy the source package into the clean root" copy_source_package
  run_step "build the .dsc with only its Build-Depends" build_with_build_depends
  show_from_log 'installed for the build:' 1
  run_step "lintian on the .dsc, the .deb and the .changes" lintian_in_clean_root
  show_from_log '^([IP]: |Lintian v|lintian )'
  run_step "install the .deb, hardening-check, man, a scripted session" install_and_run
  show_from_log '^(hardening-check: |branch protection|this toolchain)'
  run_step "autopkgtest against the installed package (null testbed)" autopkgtest_in_clean_root
  show_from_log '^(scripted-session|installed-suite) '
  run_step "remove the package" remove_package
  echo "fresh: all steps passed ($suite)"
}

set -m
trap teardown EXIT
trap 'on_signal INT 130' INT
trap 'on_signal TERM 143' TERM
main "$@"
