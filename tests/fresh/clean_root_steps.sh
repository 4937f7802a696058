# shellcheck shell=bash
# The source package in a clean root, as Debian's build daemons meet it: a second tree
# from the same bootstrap, in which an ordinary user unpacks the .dsc and builds it
# after root installed build-essential and the Build-Depends alone (apt-get build-dep
# of the unpacked source); then lintian on the .dsc, the .changes and the .deb, the
# .deb installed and run, autopkgtest's tests against the installed package (the null
# testbed: this root itself) and the package removed. One function a step; sourced by
# fresh_machine.sh, after steps.sh. Expects $clean (the root), $tree and $CHECKOUT (where
# make package left the source package).

BUILD_USER=builder
BUILD_HOME=/home/$BUILD_USER
AUTOPKGTEST_OUT=/tmp/autopkgtest

as_clean_root() {
  in_root "$clean" "$1"
}

as_builder() {
  chroot_env chroot "$clean" runuser -l "$BUILD_USER" -c "set -euo pipefail; $1"
}

# The files of the source package that make package made in the other root.
copy_source_package() {
  local package=$tree$CHECKOUT/build/package
  as_clean_root "useradd --create-home --shell /bin/bash $BUILD_USER" &&
    cp "$package"/cuepatch_*.dsc "$package"/cuepatch_*.orig.tar.xz "$package"/cuepatch_*.debian.tar.xz \
      "$clean$BUILD_HOME/" &&
    as_clean_root "chown $BUILD_USER: $BUILD_HOME/cuepatch_*" &&
    ls "$clean$BUILD_HOME"
}

# The packages that build-dep installs are listed: the Build-Depends and what they need.
build_with_build_depends() {
  # shellcheck disable=SC2016 # expanded inside the root
  as_clean_root 'apt-get update >/dev/null
    apt-get install -y --no-install-recommends build-essential >/dev/null
    dpkg-query -W -f="\${Package}\n" | sort >/root/before-build-dep' &&
    as_builder "dpkg-source --extract cuepatch_*.dsc >/dev/null && ls -d cuepatch-*/" &&
    as_clean_root "cd $BUILD_HOME/cuepatch-*/
      apt-get build-dep -y --no-install-recommends ./
      echo 'installed for the build:'
      dpkg-query -W -f='\${Package}\\n' | sort | comm -13 /root/before-build-dep - | tr '\\n' ' '; echo" &&
    as_builder "cd cuepatch-*/ && dpkg-buildpackage -us -uc" &&
    as_builder "ls cuepatch_*.deb cuepatch_*.changes"
}

# No error and no warning; the informational and pedantic tags are listed (I: and P:).
lintian_in_clean_root() {
  as_clean_root "apt-get install -y --no-install-recommends lintian >/dev/null" &&
    as_builder "lintian --version
      lintian --fail-on error,warning --display-info --pedantic cuepatch_*.dsc cuepatch_*.deb cuepatch_*.changes
      echo 'lintian: no error, no warning'"
}

# hardening-check's whole finding is printed. Newer versions check the branch
# protection of AArch64 on every architecture; elsewhere that check does not apply and
# is left out. Only where the toolchain marks its own programs for control-flow
# protection (the C library's start files carry the mark) can cuepatch carry it too;
# elsewhere that one check is left out as well. The log says which were.
# shellcheck disable=SC2016 # expanded inside the root
HARDENING_CHECK='hardening-check /usr/bin/cuepatch | sed "s/^/hardening-check: /" || true
    options=""
    case "$(dpkg --print-architecture) $(hardening-check --help 2>&1)" in
      arm64*) ;;
      *--nobranchprotection*) echo "branch protection is AArch64'"'"'s: checked without it"; options=--nobranchprotection;;
    esac
    if ! hardening-check --quiet $options /usr/bin/cuepatch; then
      printf "int main() { return 0; }\n" >/tmp/probe.cc && c++ -fcf-protection /tmp/probe.cc -o /tmp/probe
      if readelf -n /tmp/probe | grep -q "x86 feature: IBT, SHSTK"; then exit 1; fi
      echo "this toolchain marks no program for control-flow protection: checked without it"
      rm /tmp/probe.cc /tmp/probe; hardening-check --quiet $options --nocfprotection /usr/bin/cuepatch
    fi'

# The manual in the C locale (ASCII) without a warning from groff, reading right where
# its glyphs are missing there; then a scripted session with the installed program.
install_and_run() {
  as_clean_root "apt-get install -y $BUILD_HOME/cuepatch_*.deb
    [ \"\$(command -v cuepatch)\" = /usr/bin/cuepatch ] || { echo 'cuepatch is not /usr/bin/cuepatch'; exit 1; }
    [ -f $MAN_PAGE ] || { echo 'no man page $MAN_PAGE'; exit 1; }
    apt-get install -y --no-install-recommends devscripts man-db >/dev/null
    $HARDENING_CHECK
    LC_ALL=C MANWIDTH=1000 man --warnings cuepatch >/tmp/man.txt 2>/tmp/man-warnings.txt
    [ ! -s /tmp/man-warnings.txt ] || { echo 'man cuepatch warns in the C locale:'; cat /tmp/man-warnings.txt; exit 1; }
    grep -q 'edit the cue fields of a binary frame file' /tmp/man.txt || { echo 'man cuepatch does not show the page'; exit 1; }
    grep -q '<a-umlaut>.frm is shown as <a-umlaut>.FRM,' /tmp/man.txt ||
      { echo 'the ASCII manual names no a-umlaut:'; grep 'is shown as' /tmp/man.txt; exit 1; }
    cp /usr/share/doc/cuepatch/examples/sample.frm /tmp/sample.frm
    status=0
    printf '2\\rv55\\rq' | cuepatch /tmp/sample.frm >/tmp/sample.txt || status=\$?
    [ \$status = 0 ] || { echo \"installed cuepatch ended with status \$status\"; exit 1; }
    $(expect_byte /tmp/sample.frm "$VOLUME_OFFSET_FRAME_2" 55)
    rm /tmp/sample.frm /tmp/sample.txt /tmp/man.txt /tmp/man-warnings.txt"
}

# autopkgtest itself, on the null testbed (this root): it installs each test's
# Depends and runs debian/tests/* against the installed package. Under CI no test of
# the suite may skip there either (as root, none at all).
autopkgtest_in_clean_root() {
  as_clean_root "apt-get install -y --no-install-recommends autopkgtest >/dev/null
    cd $BUILD_HOME
    autopkgtest ${CI:+--env=CI=$CI} --output-dir=$AUTOPKGTEST_OUT ./cuepatch_*.deb ./cuepatch-*/ -- null
    rm -rf $AUTOPKGTEST_OUT"
}

remove_package() {
  as_clean_root "apt-get remove -y cuepatch
    for file in /usr/bin/cuepatch $MAN_PAGE; do
      [ ! -e \$file ] || { echo \"\$file is still there after removal\"; exit 1; }
    done"
}
