# make test-console: the release program on the Linux console of Debian's own kernel,
# booted in qemu-system-x86_64 (software emulation, VGA text mode, no display) from a
# small initramfs of busybox and the program with its libraries, which runs it on tty1;
# keys go in through qemu's monitor (sendkey), the screen comes back through its
# screendump, and the file's bytes through the serial line (tests/console/).
CONSOLE_PACKAGES := $(BUILD_PACKAGES) qemu-system-x86 linux-image-amd64 busybox-static cpio \
  inotify-tools

.PHONY: test-console console-deps
test-console: console-deps
	cmake --preset release $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target cuepatch
	bash tests/console/run.sh build/release/cuepatch

console-deps:
	$(call install-missing,$(CONSOLE_PACKAGES))
