# A minimal Debian root of one release in a chroot (SUITE, trixie when not given): make
# run, make test as root and as an ordinary user, make test-clang, make lint, make fuzz
# and the package, built twice and through apt (tests/fresh/).
SUITE ?= trixie

.PHONY: test-fresh
test-fresh:
	JOBS=$(JOBS) bash tests/fresh/fresh_machine.sh '$(SUITE)'
