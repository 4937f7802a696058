# Thin wrapper over the CMake presets; CMake does the real work.
PACKAGES := g++ cmake ninja-build libgtest-dev tmux
# clang 15 or later: the code uses std::source_location, which clang 14 lacks.
FUZZ_PACKAGES := clang-16 libclang-rt-16-dev
LINT_PACKAGES := clang-tidy-16 cppcheck
JOBS ?= $(shell nproc)

# Build folders, overridable so that several builds can live side by side.
ASAN_DIR ?= build/asan
FUZZ_DIR ?= build/fuzz
LINT_DIR ?= build/release

# make fuzz: each target runs this long over a copy of its seed corpus, with inputs of
# at most the given length (target:length).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := key_decoder:256 parse_number:256 file_name:512 session:1024

CLANG_TIDY ?= clang-tidy-16
# The project's own sources, as checked in.
LINT_SOURCES = $(shell git ls-files '*.cc')

.PHONY: all build run test test-asan fuzz lint bench deps fuzz-deps lint-deps clean

all: build

# The program alone; make test builds the tests as well.
build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target cuepatch

# Opens a fresh copy of the sample, so the committed one is never patched.
run: build
	cp examples/sample.frm build/sample.frm
	cd build && ./release/cuepatch sample.frm

test: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake --preset asan -B $(ASAN_DIR) >/dev/null
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS over a fresh copy of its corpus in the build
# folder; a crash stops the run and leaves its input there (crash-*).
fuzz: fuzz-deps
	cmake --preset fuzz -B $(FUZZ_DIR) >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),$(firstword $(subst :, ,$(t)))_fuzz)
	@for entry in $(FUZZ_TARGETS); do \
	  target=$${entry%%:*}; length=$${entry##*:}; corpus=$(FUZZ_DIR)/corpus/$$target; \
	  rm -rf $$corpus && mkdir -p $$corpus && cp tests/corpus/$$target/* $$corpus/; \
	  echo "fuzz $$target: $(FUZZ_SECONDS) s, inputs up to $$length bytes"; \
	  if ! $(FUZZ_DIR)/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=$$length \
	      -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/ $$corpus \
	      >$(FUZZ_DIR)/$$target.log 2>&1; then \
	    tail -n 40 $(FUZZ_DIR)/$$target.log; exit 1; \
	  fi; \
	  grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added))' \
	    $(FUZZ_DIR)/$$target.log; \
	done

# clang-tidy (checks in .clang-tidy) and cppcheck over the project's own sources; the
# release configuration gives the compile commands. cppcheck's useStlAlgorithm is left
# out: plain loops are the project's style.
lint: lint-deps
	cmake --preset release -B $(LINT_DIR) >/dev/null
	echo $(LINT_SOURCES) | xargs -n 4 -P $(JOBS) $(CLANG_TIDY) -p $(LINT_DIR) --quiet \
	  --extra-arg=-Wno-unknown-warning-option \
	  --warnings-as-errors='*'
	cppcheck --std=c++20 --language=c++ --library=googletest --library=.cppcheck.cfg -I . \
	  -j $(JOBS) -q --enable=warning,style,performance,portability --inline-suppr \
	  --error-exitcode=1 --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
	  $(LINT_SOURCES)

# Benchmarks of the release build, not part of make test: every bench/*_bench.cc is a
# program that runs the cuepatch beside it and prints one table.
BENCH_DIR ?= build/release
BENCH_PROGRAMS = $(basename $(notdir $(wildcard bench/*_bench.cc)))

bench: deps
	cmake --preset release -B $(BENCH_DIR) >/dev/null
	cmake --build $(BENCH_DIR) -j $(JOBS) --target cuepatch $(BENCH_PROGRAMS)
	@for program in $(BENCH_PROGRAMS); do $(BENCH_DIR)/$$program $(BENCH_DIR)/cuepatch || exit 1; done

# Installs the Debian packages the build and the tests need when run as root;
# otherwise names the exact command and stops.
deps:
	$(call install-missing,$(PACKAGES))

fuzz-deps:
	$(call install-missing,$(PACKAGES) $(FUZZ_PACKAGES))

lint-deps:
	$(call install-missing,$(PACKAGES) $(LINT_PACKAGES))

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
	    echo "Missing packages. Run: sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi
endef

clean:
	rm -rf build

# A minimal Debian 12 in a chroot, as root: make run on a scripted session, make test as
# root and as an ordinary user, the package through apt (tests/fresh/).
.PHONY: test-fresh
test-fresh:
	JOBS=$(JOBS) bash tests/fresh/fresh_machine.sh
