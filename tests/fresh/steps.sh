# shellcheck shell=bash
# The checks that fresh_machine.sh runs in the fresh root, one function a step. Each
# command inside starts from a clean environment, as a login on that machine would, but
# for CI, which is passed on: under CI no test may be skipped for a missing tool, and as
# root none at all. Sourced; expects $tree (the root), $repo (the checkout) and $jobs.

CHECKOUT=/usr/src/cuepatch
CHECK_USER=tester
MAN_PAGE=/usr/share/man/man1/cuepatch.1.gz
FUZZ_SECONDS=${FRESH_FUZZ_SECONDS:-5}
# A scripted session: frame 2, Volume VALUE, quit. Volume is the fifth byte of a
# frame's field block: 36 (header) + 204 (frame 1) + 9 in frame 2.
VOLUME_OFFSET_FRAME_2=249

chroot_env() {
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive ${CI:+CI=$CI} "$@"
}

as_root() {
  in_root "$tree" "$1"
}

# Shell text run as root in the root ROOT.
in_root() {
  chroot_env HOME=/root chroot "$1" /bin/bash -euo pipefail -c "$2"
}

# A login drops the environment, CI with it; it is given again inside.
as_user() {
  chroot_env chroot "$tree" runuser -l "$CHECK_USER" -c "set -euo pipefail; ${CI:+export CI=$CI;} $1"
}

# Shell text, for use inside the root: fails unless byte OFFSET of FILE is VALUE.
expect_byte() {
  local file=$1 offset=$2 value=$3
  # shellcheck disable=SC2016 # expanded inside the root
  printf 'byte=$(od -An -tu1 -j%s -N1 %s | tr -d " ")
    [ "$byte" = %s ] || { echo "byte %s of %s is ${byte:-missing}, not %s"; exit 1; }\n' \
    "$offset" "$file" "$value" "$offset" "$file" "$value"
}

# The bootstrap has neither git nor make: the checkout's tools come first.
install_checkout_tools() {
  as_root "apt-get update >/dev/null && apt-get install -y --no-install-recommends git make"
}

# The committed state, as CI sees it: a clone of HEAD, made on this side.
clone_checkout() {
  local commit
  commit=$(git -C "$repo" rev-parse HEAD) &&
    git clone -q --no-hardlinks "$repo" "$tree$CHECKOUT" &&
    git -C "$tree$CHECKOUT" checkout -q --detach "$commit" &&
    echo "cloned $commit"
}

# make run installs what building needs by itself, and not what only the tests need.
make_run_as_root() {
  as_root "cd $CHECKOUT
    for tool in c++ cmake ninja; do
      ! command -v \$tool || { echo \"\$tool is there before make run\"; exit 1; }
    done
    printf '2\\rv77\\rq' | make run JOBS=$jobs
    $(expect_byte build/sample.frm "$VOLUME_OFFSET_FRAME_2" 77)
    for package in libgtest-dev tmux; do
      ! dpkg-query -W -f='\${Status}\\n' \$package 2>/dev/null | grep -q 'ok installed' ||
        { echo \"make run installed \$package, which only the tests need\"; exit 1; }
    done"
}

# make test as root installs the test packages; the temporary folder stays as it was.
make_test_as_root() {
  as_root "cd $CHECKOUT
    ls -A /tmp >/root/tmp-before
    make test JOBS=$jobs
    ls -A /tmp | diff /root/tmp-before - || { echo 'make test left files in /tmp'; exit 1; }"
}

# make install in two places, then make uninstall of the first: it removes what went
# there although the other install came later, and leaves the other alone. An install
# under a new prefix, then its uninstall: the folders that the install made under the
# prefix go too, those that were there before (/usr/local/bin) and one that holds a
# file of someone else's stay.
make_install_twice() {
  as_root "cd $CHECKOUT
    make install JOBS=$jobs
    make install PREFIX=/usr DESTDIR=/tmp/stage JOBS=$jobs
    make uninstall
    for file in /usr/local/bin/cuepatch /usr/local/share/man/man1/cuepatch.1; do
      [ ! -e \$file ] || { echo \"\$file is still there after make uninstall\"; exit 1; }
    done
    [ -d /usr/local/bin ] && [ -d /usr/local/share/man ] || { echo 'make uninstall removed a folder it did not make'; exit 1; }
    [ -x /tmp/stage/usr/bin/cuepatch ] || { echo 'make uninstall removed the staged install'; exit 1; }
    make uninstall PREFIX=/usr DESTDIR=/tmp/stage
    left=\$(find /tmp/stage -mindepth 1 -not -path /tmp/stage/usr)
    [ -z \"\$left\" ] || { echo \"left in /tmp/stage: \$left\"; exit 1; }
    rm -r /tmp/stage
    make install PREFIX=/opt/cp JOBS=$jobs
    mkdir /opt/cp/share/doc && touch /opt/cp/share/doc/theirs
    make uninstall PREFIX=/opt/cp
    left=\$(cd /opt/cp && find . | sort | tr '\\n' ' ')
    [ \"\$left\" = '. ./share ./share/doc ./share/doc/theirs ' ] ||
      { echo \"left under /opt/cp: \$left\"; exit 1; }
    rm -r /opt/cp"
}

# In a plain chroot, whose / is not a mount point, unshare cannot make / private; the
# fresh check's own namespace is still made there, and a mount made in it is not seen
# outside it.
private_mounts_in_chroot() {
  as_root "cd $CHECKOUT
    ! unshare --mount --propagation private true 2>/dev/null || { echo '/ is a mount point in the root: nothing to check'; exit 1; }
    mkdir /tmp/mounted
    bash tests/fresh/private_mounts.sh sh -c 'mount -t tmpfs check /tmp/mounted && grep -q \" /tmp/mounted \" /proc/self/mounts'
    ! grep -q ' /tmp/mounted ' /proc/self/mounts || { echo 'the mount is seen outside its namespace'; exit 1; }
    rmdir /tmp/mounted"
}

# The suite built by clang, the static checks and the fuzz targets, with the clang tools
# that the machine offers: each target installs its own.
make_test_clang() {
  as_root "cd $CHECKOUT && make test-clang JOBS=$jobs"
}

# The emulator tests with this release's own emulators (Debian 13: alacritty 0.15,
# which speaks the kitty keyboard protocol), installed by make as the tests need them.
make_test_emulators() {
  as_root "cd $CHECKOUT && make test-emulators JOBS=$jobs"
}

make_lint() {
  as_root "cd $CHECKOUT && make lint JOBS=$jobs"
}

make_fuzz() {
  as_root "cd $CHECKOUT && make fuzz FUZZ_SECONDS=$FUZZ_SECONDS JOBS=$jobs"
}

# An ordinary user in a clone of its own, with the packages that root installed. Root
# clones and hands it over: git refuses to read a repository of another owner. The
# temporary folders are searched for what the user left; folders of others that the
# user cannot read (root's own) hold nothing of the user's, so find's complaint is idle.
make_test_as_user() {
  as_root "useradd --create-home --shell /bin/bash $CHECK_USER
    git clone -q $CHECKOUT /home/$CHECK_USER/cuepatch
    chown -R $CHECK_USER: /home/$CHECK_USER/cuepatch" &&
    as_user "cd ~/cuepatch
      make test JOBS=$jobs
      left=\$(find /tmp /var/tmp -mindepth 1 -user $CHECK_USER 2>/dev/null || true)
      [ -z \"\$left\" ] || { echo \"make test left in the temporary folders: \$left\"; exit 1; }"
}

# The user asks for make package, whose tools are missing, on a machine whose package
# lists are gone: the one command it prints for root, run as root, must be enough.
make_package_as_user() {
  local hint
  hint=$(as_user "cd ~/cuepatch && ! make package JOBS=$jobs" | sed -n 's/^  \(apt-get update && .*\)$/\1/p') &&
    [[ -n $hint ]] || { echo "make package as $CHECK_USER printed no apt-get update && ... line"; return 1; }
  echo "the hint: $hint"
  as_root "rm -rf /var/lib/apt/lists/* && $hint" &&
    as_user "cd ~/cuepatch && make package JOBS=$jobs"
}

# make package runs lintian when it is there, and fails on any error or warning. Built
# later, in another clone, the package must equal the user's byte for byte.
make_package() {
  as_root "cd $CHECKOUT
    apt-get install -y lintian >/dev/null
    make package JOBS=$jobs | tee /root/package.log
    grep -q '^  no error, no warning' /root/package.log || { echo 'lintian did not check the package'; exit 1; }" &&
    cmp "$tree$CHECKOUT"/build/package/cuepatch_*.dsc "$tree/home/$CHECK_USER"/cuepatch/build/package/cuepatch_*.dsc &&
    cmp "$tree$CHECKOUT"/build/package/cuepatch_*.deb "$tree/home/$CHECK_USER"/cuepatch/build/package/cuepatch_*.deb &&
    echo "the same package in both clones: $(cd "$tree$CHECKOUT/build/package" && sha256sum cuepatch_*.deb)"
}
