# Thin wrapper over the CMake presets; CMake does the real work.

# The Debian packages each target needs. The program alone needs a compiler, CMake and
# Ninja, and dpkg-buildflags (dpkg-dev) for the flags of Debian's own packages; the tests
# add GoogleTest, tmux and GNU screen; the other targets add their own tools.
BUILD_PACKAGES := g++ cmake ninja-build dpkg-dev
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev tmux screen
# The clang tools are those of one version, found once by make/clang_version.sh (the
# newest installed or offered, 15 or later) when a target needs them; CLANG_VERSION=N
# on the command line chooses another.
CLANG_VERSION = $(eval CLANG_VERSION := $$(shell bash make/clang_version.sh))$(CLANG_VERSION)
CLANG_CXX = clang++-$(CLANG_VERSION)
CLANG_TIDY = clang-tidy-$(CLANG_VERSION)
CLANG_PACKAGES = $(TEST_PACKAGES) clang-$(CLANG_VERSION)
FUZZ_PACKAGES = $(BUILD_PACKAGES) clang-$(CLANG_VERSION) libclang-rt-$(CLANG_VERSION)-dev
LINT_PACKAGES = $(TEST_PACKAGES) clang-tidy-$(CLANG_VERSION) cppcheck
# The Debian source package's Build-Depends (debian/control) and what dpkg-buildpackage
# takes for granted (build-essential); git makes the upstream tarball. make package runs
# lintian on the result when it is installed; under CI it is installed.
SOURCE_PACKAGE_PACKAGES := dpkg-dev git xz-utils
PACKAGE_PACKAGES := $(BUILD_PACKAGES) build-essential debhelper git $(if $(filter true,$(CI)),lintian)
# make bench counts the program's system calls with strace, and measures its peak memory
# beside the terminal hex editors a user would pick instead.
BENCH_PACKAGES := $(BUILD_PACKAGES) strace hexedit bvi
# Measured beside cuepatch where the release offers it; the bench says when it is not there.
BENCH_OPTIONAL_PACKAGES := dhex
JOBS ?= $(shell nproc)

# Warnings are errors with WERROR=ON (as in CI); every configuration passes it on.
WERROR ?= OFF
CMAKE_OPTIONS = -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)

# Build folders, overridable so that several builds can live side by side.
FUZZ_DIR ?= build/fuzz
LINT_DIR ?= build/release
BENCH_DIR ?= build/release
PACKAGE_DIR ?= build/package

# make install and make uninstall: where, and under which staging root.
PREFIX ?= /usr/local
DESTDIR ?=

# make fuzz: each target runs this long over a copy of its seed corpus, with inputs of
# at most the given length (target:length).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := key_decoder:256 parse_number:256 file_name:512 session:1024

# The project's own sources, as checked in.
LINT_SOURCES = $(shell git ls-files '*.cc')

.PHONY: all build run test test-asan test-clang fuzz lint bench install uninstall package \
  source-package build-deps bench-deps test-deps clang-deps fuzz-deps lint-deps package-deps \
  source-package-deps clean
# One target at a time: the package installs and the builds are parallel on their own.
.NOTPARALLEL:

all: build

# The program alone, without the tests and what they need.
build: build-deps
	cmake --preset release -DBUILD_TESTING=OFF $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset release -j $(JOBS) --target cuepatch

# Opens a fresh copy of the sample, so the committed one is never patched.
run: build
	cp examples/sample.frm build/sample.frm
	cd build && ./release/cuepatch sample.frm

# Runs the tests of the preset $(1); the last lines say how many were skipped (ctest
# lists them above).
define run-tests
	@ctest --preset $(1) -j $(JOBS) --output-log build/$(1)/ctest.log; status=$$?; \
	  skipped=$$(grep -c -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$$' build/$(1)/ctest.log); \
	  echo "Tests skipped: $$skipped"; exit $$status
endef

test: test-deps
	cmake --preset release -DBUILD_TESTING=ON $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset release -j $(JOBS)
	$(call run-tests,release)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: test-deps
	cmake --preset asan $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset asan -j $(JOBS)
	$(call run-tests,asan)

# The whole test suite built by clang (with the same libstdc++).
test-clang: clang-deps
	cmake --preset clang -DCMAKE_CXX_COMPILER=$(CLANG_CXX) $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset clang -j $(JOBS)
	$(call run-tests,clang)

# Targets kept in files of their own (make test-fresh).
-include $(wildcard make/*.mk)

# Each libFuzzer target for FUZZ_SECONDS over a fresh copy of its corpus in the build
# folder; a crash stops the run and leaves its input there (crash-*).
fuzz: fuzz-deps
	cmake --preset fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(CLANG_CXX) $(CMAKE_OPTIONS) >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),$(firstword $(subst :, ,$(t)))_fuzz)
	@for entry in $(FUZZ_TARGETS); do \
	  target=$${entry%%:*}; length=$${entry##*:}; corpus=$(FUZZ_DIR)/corpus/$$target; \
	  rm -rf $$corpus && mkdir -p $$corpus && cp fuzz/corpus/$$target/* $$corpus/; \
	  echo "fuzz $$target: $(FUZZ_SECONDS) s, inputs up to $$length bytes"; \
	  if ! $(FUZZ_DIR)/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=$$length \
	      -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/ $$corpus \
	      >$(FUZZ_DIR)/$$target.log 2>&1; then \
	    tail -n 40 $(FUZZ_DIR)/$$target.log; exit 1; \
	  fi; \
	  grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added))' \
	    $(FUZZ_DIR)/$$target.log; \
	done

# The layers (make/check_layers.sh), then clang-tidy (checks in .clang-tidy) and cppcheck over the project's own sources; the
# release configuration with the tests gives the compile commands. Of run-clang-tidy's
# output only the findings are shown, not each file's command and counts (in the forms
# of every version). cppcheck's useStlAlgorithm is left out: plain loops are the
# project's style; so is its note that it limited its analysis of branches
# (normalCheckLevelMaxBranches, of newer versions), which is no finding.
lint: lint-deps
	cmake --preset release -B $(LINT_DIR) -DBUILD_TESTING=ON $(CMAKE_OPTIONS) >/dev/null
	bash make/check_layers.sh $(LINT_DIR)/layers.txt
	@run-clang-tidy-$(CLANG_VERSION) -clang-tidy-binary $(CLANG_TIDY) -p $(LINT_DIR) -j $(JOBS) -quiet \
	  -extra-arg=-Wno-unknown-warning-option \
	  $(foreach f,$(LINT_SOURCES),'/$(subst .,\.,$(f))$$') >$(LINT_DIR)/clang-tidy.log 2>&1; \
	  status=$$?; grep -v -E -e '^(\[ *[0-9]+/[0-9]+\](\[[0-9.]+s\])? )?[^ ]*$(CLANG_TIDY) ' \
	    -e '^[0-9]+ warnings? generated\.$$' -e '^Running clang-tidy in ' $(LINT_DIR)/clang-tidy.log; \
	  exit $$status
	cppcheck --std=c++20 --language=c++ --library=googletest --library=.cppcheck.cfg -I . \
	  -j $(JOBS) -q --enable=warning,style,performance,portability --inline-suppr \
	  --error-exitcode=1 --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
	  --suppress=normalCheckLevelMaxBranches \
	  $(LINT_SOURCES)

# Benchmarks of the release build, not part of make test: every bench/*_bench.cc is a
# program that runs the cuepatch beside it and prints one table.
BENCH_PROGRAMS = $(basename $(notdir $(wildcard bench/*_bench.cc)))

bench: bench-deps
	cmake --preset release -B $(BENCH_DIR) $(CMAKE_OPTIONS) >/dev/null
	cmake --build $(BENCH_DIR) -j $(JOBS) --target cuepatch $(BENCH_PROGRAMS)
	@for program in $(BENCH_PROGRAMS); do $(BENCH_DIR)/$$program $(BENCH_DIR)/cuepatch || exit 1; done

# The stripped program in $(DESTDIR)$(PREFIX)/bin and its man page in share/man/man1.
# CMake lists what it installed (without DESTDIR) in its manifest; the full paths are
# kept in a list of the install place's own, so that make uninstall with the same
# DESTDIR and PREFIX removes these files whatever was installed elsewhere since. The
# folders under the place that the install is about to create are found first, by
# installing into a staging folder, and listed beside the files (with those of earlier
# installs there that are still missing), so that make uninstall removes them again
# when they are empty; folders that were there before are never listed.
INSTALL_PLACE = $$(realpath -m -s -- '$(DESTDIR)/$(PREFIX)')
INSTALL_LISTS := build/installs
INSTALL_LIST_NAME = $(INSTALL_LISTS)/$$(printf '%s' "$$place" | sed 's/%/%25/g; s|/|%2F|g')
INSTALL_LIST = $(INSTALL_LIST_NAME).txt
INSTALL_FOLDERS = $(INSTALL_LIST_NAME).dirs
INSTALL_STAGE := build/install-stage

install: build
	@place=$(INSTALL_PLACE); folders="$(INSTALL_FOLDERS)"; mkdir -p $(INSTALL_LISTS) && \
	  rm -rf $(INSTALL_STAGE) && \
	  DESTDIR=$(INSTALL_STAGE) cmake --install build/release --prefix '$(PREFIX)' >/dev/null && \
	  ( [ ! -f "$$folders" ] || cat "$$folders"; \
	    cd '$(INSTALL_STAGE)/$(PREFIX)' && find . -mindepth 1 -type d | sort | \
	    while read -r dir; do \
	      dir=$$(realpath -m -s -- '$(DESTDIR)/$(PREFIX)'/"$$dir"); [ -d "$$dir" ] || printf '%s\n' "$$dir"; \
	    done ) | sort -u >"$$folders.new" && \
	  mv "$$folders.new" "$$folders" && rm -rf $(INSTALL_STAGE)
	DESTDIR='$(DESTDIR)' cmake --install build/release --prefix '$(PREFIX)' --strip
	@place=$(INSTALL_PLACE); \
	  while read -r file || [ -n "$$file" ]; do printf '%s\n' '$(DESTDIR)'"$$file"; done \
	    <build/release/install_manifest.txt >"$(INSTALL_LIST)"

# Removes what make install with the same DESTDIR and PREFIX put there, and the folders
# it created there, deepest first, each only when it is empty; other installs stay as
# they are.
uninstall:
	@place=$(INSTALL_PLACE); list="$(INSTALL_LIST)"; folders="$(INSTALL_FOLDERS)"; \
	  test -f "$$list" || { echo "Nothing to uninstall: make install put nothing in $$place"; exit 1; }; \
	  while read -r file; do echo "Removing: $$file"; rm -f "$$file" || exit 1; done <"$$list"; \
	  if [ -f "$$folders" ]; then \
	    sort -r "$$folders" | while read -r dir; do \
	      [ -d "$$dir" ] || continue; \
	      if rmdir "$$dir" 2>/dev/null; then echo "Removing: $$dir/"; else echo "Keeping: $$dir/ (not empty)"; fi; \
	    done; \
	  fi; \
	  rm -f "$$list" "$$folders"

# The Debian source package of the commit checked out, and the binary package built from
# it by dpkg-buildpackage, in $(PACKAGE_DIR): the upstream tarball
# cuepatch_<version>.orig.tar.xz (the tree without debian/), the .dsc with the
# .debian.tar.xz, the .deb, the .buildinfo and the .changes. Changes not committed are
# not part of it. Every build of a commit gives the same bytes: the tarball's files carry
# the commit's time, and dpkg takes SOURCE_DATE_EPOCH from debian/changelog. lintian,
# when installed, must find no error and no warning in the .dsc, the .deb or the
# .changes; its pedantic and informational tags are listed.
PACKAGE_VERSION = $(shell sed -n 's/^project.cuepatch VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
PACKAGE_SOURCE = $(PACKAGE_DIR)/cuepatch-$(PACKAGE_VERSION)
PACKAGE_DSC = $(PACKAGE_DIR)/cuepatch_$(PACKAGE_VERSION)-1.dsc

# The source package alone (dpkg-source, of dpkg-dev): what Debian's build daemons and
# the fresh-root check build from.
source-package: source-package-deps
	@[ -z "$$(git status --porcelain --untracked-files=no)" ] || \
	  echo "make package: changes not committed are not part of the package"
	rm -rf $(PACKAGE_DIR) && mkdir -p $(PACKAGE_SOURCE)
	git archive --format=tar --prefix=cuepatch-$(PACKAGE_VERSION)/ HEAD -- . ':(exclude)debian' | \
	  xz -6 -T1 >$(PACKAGE_DIR)/cuepatch_$(PACKAGE_VERSION).orig.tar.xz
	tar -xJf $(PACKAGE_DIR)/cuepatch_$(PACKAGE_VERSION).orig.tar.xz -C $(PACKAGE_DIR)
	git archive --format=tar HEAD debian | tar -x -C $(PACKAGE_SOURCE)
	cd $(PACKAGE_DIR) && dpkg-source --build cuepatch-$(PACKAGE_VERSION) >/dev/null
	rm -rf $(PACKAGE_SOURCE)
	@ls $(PACKAGE_DSC)

# The binary package is built from the .dsc as unpacked, as a build daemon builds it.
package: package-deps source-package
	cd $(PACKAGE_DIR) && dpkg-source --no-check --extract $(notdir $(PACKAGE_DSC)) >/dev/null
	@cd $(PACKAGE_SOURCE) && DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" \
	  dpkg-buildpackage -us -uc >../build.log 2>&1 || { tail -n 60 ../build.log; exit 1; }
	rm -rf $(PACKAGE_SOURCE)
	@ls $(PACKAGE_DIR)/*.deb $(PACKAGE_DIR)/*.changes
	@if command -v lintian >/dev/null; then \
	  echo "lintian:"; lintian --fail-on error,warning --display-info --pedantic \
	    $(PACKAGE_DSC) $(PACKAGE_DIR)/*.deb $(PACKAGE_DIR)/*.changes >$(PACKAGE_DIR)/lintian.log 2>&1; \
	  status=$$?; sed 's/^/  /' $(PACKAGE_DIR)/lintian.log; \
	  [ $$status = 0 ] && echo "  no error, no warning"; exit $$status; \
	else echo "lintian is not installed: the package is not checked"; fi

# Installs the Debian packages a target needs when run as root; otherwise names the one
# command for root to run, and stops.
build-deps:
	$(call install-missing,$(BUILD_PACKAGES))

test-deps:
	$(call install-missing,$(TEST_PACKAGES))

bench-deps:
	$(call install-missing,$(BENCH_PACKAGES))
	@for p in $(BENCH_OPTIONAL_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' && continue; \
	  if [ "$$(id -u)" = 0 ] && apt-cache show $$p >/dev/null 2>&1; then \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y $$p; \
	  else \
	    echo "$$p is not installed: the bench goes on without it"; \
	  fi; \
	done

clang-deps:
	@[ -n "$(CLANG_VERSION)" ] && echo "clang tools of version $(CLANG_VERSION)"
	$(call install-missing,$(CLANG_PACKAGES))

fuzz-deps:
	@[ -n "$(CLANG_VERSION)" ] && echo "clang tools of version $(CLANG_VERSION)"
	$(call install-missing,$(FUZZ_PACKAGES))

lint-deps:
	@[ -n "$(CLANG_VERSION)" ] && echo "clang tools of version $(CLANG_VERSION)"
	$(call install-missing,$(LINT_PACKAGES))

package-deps:
	$(call install-missing,$(PACKAGE_PACKAGES))

source-package-deps:
	$(call install-missing,$(SOURCE_PACKAGE_PACKAGES))

define install-missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	  else \
	    echo "Missing Debian packages. Run as root:"; \
	    echo "  apt-get update && apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi
endef

clean:
	rm -rf build
