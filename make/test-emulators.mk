# make test-emulators: the release program in real terminal emulators (xterm, st,
# rxvt-unicode, mlterm, kitty, alacritty, lxterminal, xfce4-terminal, konsole) under an X
# server of its own, each at 80 x 25 in its default settings, keys typed with xdotool and
# the cursor seen in screenshots taken with ImageMagick (tests/emulators/). kitty and
# alacritty draw with OpenGL: under Xvfb that is Mesa's software renderer
# (libgl1-mesa-dri), named here although xvfb pulls it in today.
# The emulators' own packages come from tests/emulators/emulators.txt, those that the
# Debian release has (mlterm is not in Debian 13).
EMULATOR_PACKAGES := $(BUILD_PACKAGES) xvfb xdotool inotify-tools imagemagick libgl1-mesa-dri
EMULATORS ?=

.PHONY: test-emulators emulator-deps
test-emulators: emulator-deps
	cmake --preset release $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target cuepatch
	bash tests/emulators/run.sh build/release/cuepatch $(EMULATORS)

emulator-deps:
	$(call install-missing,$(EMULATOR_PACKAGES) $(shell bash tests/emulators/packages.sh offered))
