# make test-emulators: the release program in real terminal emulators (xterm, st,
# rxvt-unicode, mlterm) under an X server of its own, each at 80 x 25 in its default
# settings, keys typed with xdotool (tests/emulators/).
EMULATOR_PACKAGES := $(BUILD_PACKAGES) xvfb xdotool inotify-tools xterm stterm rxvt-unicode mlterm
EMULATORS ?=

.PHONY: test-emulators emulator-deps
test-emulators: emulator-deps
	cmake --preset release $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target cuepatch
	bash tests/emulators/run.sh build/release/cuepatch $(EMULATORS)

emulator-deps:
	$(call install-missing,$(EMULATOR_PACKAGES))
