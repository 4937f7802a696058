# Thin wrapper over the CMake presets; CMake does the real work.
PACKAGES := g++ cmake ninja-build libgtest-dev tmux
JOBS ?= $(shell nproc)

.PHONY: all build run test deps clean

all: build

build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Opens a fresh copy of the sample, so the committed one is never patched.
run: build
	cp examples/sample.frm build/sample.frm
	cd build && ./release/cuepatch sample.frm

test: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

# Installs the Debian packages the build and the tests need when run as root;
# otherwise names the exact command and stops.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing packages. Run: sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

clean:
	rm -rf build
