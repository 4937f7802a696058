# A minimal Debian root of one release in a chroot (SUITE, trixie when not given): make
# run, make test as root and as an ordinary user, make test-clang, make lint, make fuzz
# and make package, twice; then in a second, clean root the source package built with
# only its Build-Depends, lintian, the .deb installed and run, autopkgtest's tests
# (tests/fresh/).
SUITE ?= trixie

.PHONY: test-fresh
test-fresh:
	JOBS=$(JOBS) bash tests/fresh/fresh_machine.sh '$(SUITE)'
