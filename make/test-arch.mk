# The whole suite cross-built for one Debian architecture (ARCH, i386 when not given)
# with Debian's cross toolchain and run on it: i386 natively, the others under qemu-user
# (tests/arch/).
ARCH ?= i386

.PHONY: test-arch
test-arch:
	JOBS=$(JOBS) bash tests/arch/test_arch.sh '$(ARCH)'
