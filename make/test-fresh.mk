# A minimal Debian 12 in a chroot, as root: make run on a scripted session, make test as
# root and as an ordinary user, the package through apt (tests/fresh/).
.PHONY: test-fresh
test-fresh:
	JOBS=$(JOBS) bash tests/fresh/fresh_machine.sh
