#!/usr/bin/env bash
# make test-arch ARCH=...: the whole suite cross-built for one Debian architecture with
# Debian's cross toolchain (g++-<triplet>, with the flags that dpkg-buildflags gives for
# that architecture, as dpkg-buildpackage -a would) and run on it: i386 natively (an
# amd64 kernel runs it), s390x (big-endian), arm64 and armhf under qemu-user. GoogleTest
# is built from its source (googletest) with the same compiler.
#
# Under emulation the target's programs run through binfmt_misc, registered in a user
# and mount namespace of this run's own: the registration lives in that namespace's own
# binfmt_misc and vanishes with it, so the host's is never touched. Tests that cannot
# run under emulation are left out by name (tests/arch/emulation_excluded.txt), each
# with its reason printed; every other test must pass.
set -euo pipefail

arch=${1:-i386}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
jobs=${JOBS:-$(nproc)}
build=$repo/build/arch-$arch

case $arch in
  i386) triplet=i686-linux-gnu; qemu="" ;;
  s390x) triplet=s390x-linux-gnu; qemu=s390x; loader=ld64.so.1 ;;
  arm64) triplet=aarch64-linux-gnu; qemu=aarch64; loader=ld-linux-aarch64.so.1 ;;
  armhf) triplet=arm-linux-gnueabihf; qemu=arm; loader=ld-linux-armhf.so.3 ;;
  *) echo "test-arch: ARCH=$arch is not one of i386, s390x, arm64, armhf" >&2; exit 1 ;;
esac

# Inside the namespaces: binfmt_misc of our own, the target's programs registered.
if [[ ${ARCH_NAMESPACE:-} == "$arch" ]]; then
  if [[ -n $qemu ]]; then
    definition=/usr/share/binfmts/qemu-$qemu
    field() { sed -n "s/^$1 //p" "$definition"; }
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    flags=F
    [[ $(field preserve) == yes ]] && flags=${flags}P
    printf ':qemu-%s:M:%s:%s:%s:%s:%s' "$qemu" "$(field offset)" "$(field magic)" "$(field mask)" \
      "$(field interpreter)" "$flags" >/proc/sys/fs/binfmt_misc/register
    echo "test-arch: $arch programs run by $(field interpreter) (binfmt_misc of this run alone)"
  fi
  shift
  exec "$@"
fi

# The packages: the cross compiler and its C library, GoogleTest's source, the
# emulator (or, for i386, the 32-bit C library that runs the programs natively), and
# what the tests use.
packages="crossbuild-essential-$arch googletest cmake ninja-build dpkg-dev tmux screen"
if [[ -n $qemu ]]; then packages="$packages qemu-user-static"; else packages="$packages libc6-i386"; fi
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $package"
done
if [[ -n $missing ]]; then
  if [[ $(id -u) != 0 ]]; then
    echo "Missing Debian packages. Run as root:"
    echo "  apt-get update && apt-get install -y$missing"
    exit 1
  fi
  echo "Installing:$missing"
  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
fi

# The tests left out under emulation, with their reasons ("Name.pattern  reason").
excluded=""
if [[ -n $qemu ]]; then
  while read -r pattern reason; do
    [[ -z $pattern || $pattern == \#* ]] && continue
    echo "test-arch: left out under emulation: $pattern: $reason"
    excluded="$excluded${excluded:+|}$pattern"
  done <"$here/emulation_excluded.txt"
fi

started=$SECONDS
DEB_HOST_ARCH=$arch cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="${triplet%%-*}" \
  -DCMAKE_CXX_COMPILER="$triplet-g++" -DCUEPATCH_DEBIAN_FLAGS=ON -DBUILD_TESTING=ON \
  -DCUEPATCH_GTEST_SOURCE=/usr/src/googletest \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${WERROR:-OFF}" >/dev/null
# Runs a command in a user and mount namespace of its own, every user and group mapped
# to itself (so that root there may still mount, and drop to another user as tests do),
# with the target's programs registered there.
in_namespace() {
  local fifos ready go pid status=0
  fifos=$(mktemp -d) && ready=$fifos/ready && go=$fifos/go && mkfifo "$ready" "$go" || return 1
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --user --mount --propagation private bash -c 'echo >"$0" && read -r _ <"$1" && shift && exec "$@"' \
    "$ready" "$go" env ARCH_NAMESPACE="$arch" bash "$0" "$arch" "$@" &
  pid=$!
  # The namespace exists once the inner shell says so; its maps are written from here.
  read -r _ <"$ready"
  echo "0 0 4294967295" >"/proc/$pid/uid_map" && echo "0 0 4294967295" >"/proc/$pid/gid_map"
  echo >"$go"
  wait "$pid" || status=$?
  rm -r "$fifos"
  return "$status"
}

run=(env)
if [[ -n $qemu ]]; then
  # The programs name the cross toolchain's own loader and libraries, where the host
  # keeps them (not QEMU_LD_PREFIX: with it the emulator shows that folder's files in
  # place of the host's, / and /tmp included).
  libraries=/usr/$triplet/lib
  # An RPATH, not a RUNPATH, so that it serves the libraries' own needs too.
  link="-Wl,--dynamic-linker=$libraries/$loader -Wl,--disable-new-dtags -Wl,-rpath,$libraries"
  cmake -B "$build" -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" >/dev/null
  run=(in_namespace)
  # The emulator makes each of the target's system calls as the host's, so /proc shows a
  # program asleep in ppoll by the host's number: the tests that look there are told it.
  host_ppoll=$(printf '#include <sys/syscall.h>\nSYS_ppoll\n' | cpp -P - | tail -n 1)
  export CUEPATCH_HOST_SYS_PPOLL=$host_ppoll
fi
# The tests are listed at build time by running them, so the build runs on the target too.
"${run[@]}" cmake --build "$build" -j "$jobs"
file "$build/cuepatch" | sed 's/^/test-arch: /'
echo "test-arch: built in $((SECONDS - started)) s"
started=$SECONDS
status=0
"${run[@]}" ctest --test-dir "$build" -j "$jobs" --output-on-failure \
  ${excluded:+--exclude-regex "^($excluded)"} --output-log "$build/ctest.log" || status=$?
echo "test-arch: $arch suite ran in $((SECONDS - started)) s"
exit $status
