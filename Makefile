# The two quick-start commands: `make run` builds the four programs and starts the desk, `make test`
# builds and runs every test. Each installs the packages it needs first (tools/ensure-deps).
BUILD      := build
ASAN_BUILD := build/asan
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
T          ?=
MAKEFLAGS  += --no-print-directory
FILTER     := $(if $(T),--gtest_filter='*$(T)*')

.PHONY: all deps test-deps build build-tests build-asan run sync test unit e2e bench install format clean

all: build

deps:
	@tools/ensure-deps

test-deps:
	@tools/ensure-deps test

# The release build in build/ holds the programs alone for run, install and package, and the
# tests, benchmarks and tools besides them for the rest; switching between the two keeps what is
# built.
build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-tests: test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: test-deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZEM_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	@mkdir -p desk
	@cd desk && ../$(BUILD)/zem

# Syncs the desk of `make run` with the phone (tools/sync-phone): vdirsyncer sync, zemconv sync
# VDIR in ./desk, vdirsyncer sync. VDIR is the folder that vdirsyncer's configuration names for
# the contacts, calendar and tasks collections.
VDIR ?= $(HOME)/.local/share/zem/vdir

sync: build
	@mkdir -p desk
	@tools/sync-phone $(BUILD)/zemconv desk "$(VDIR)"

# Unit and screen tests run under AddressSanitizer and UndefinedBehaviorSanitizer; the end-to-end
# tests drive the real binaries in tmux. T=pattern narrows both to matching test names.
test: unit e2e

unit: build-asan
	@tools/run-tests unit $(ASAN_BUILD)/zem_tests --gtest_brief=1 $(FILTER)

e2e: build-tests
	@tools/run-tests e2e $(BUILD)/zem_e2e_tests --gtest_brief=1 $(FILTER)

bench: build-tests
	@$(BUILD)/zem_bench $(T)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)

.PHONY: package screens

# The Debian package of the programs and their manual pages, left as build/zem-desk_*.deb. The
# packaging tools are checked before the build.
package:
	@tools/ensure-deps package
	@$(MAKE) build
	@cd $(BUILD) && cpack -G DEB

# Draws the pictures of the tour (docs/tour.md) again from the headless screens into docs/screens/.
screens: build-tests
	@$(BUILD)/zem_screens docs/screens

# Robustness runs: `make soak` sends SOAK_KEYS random keys through each program and prints the
# keys per second and the counts, then runs the kill loops with SOAK_KILLS kills each; `make fuzz`
# builds the damaged-files fuzz targets with clang and runs each for FUZZ_SECONDS.
SOAK_KEYS    ?= 1000000
SOAK_KILLS   ?= 400
FUZZ_SECONDS ?= 60
FUZZ_BUILD   := build/fuzz

.PHONY: soak fuzz

soak: build-tests
	@$(BUILD)/zem_soak --keys $(SOAK_KEYS)
	@ZEM_KILLS=$(SOAK_KILLS) $(BUILD)/zem_e2e_tests --gtest_brief=1 --gtest_filter='Killed*'

fuzz:
	@tools/ensure-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZEM_SANITIZE=ON -DZEM_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target zem_fuzz_jot zem_fuzz_adrs zem_fuzz_zem zem_fuzz_ical \
	  zem_fuzz_contacts
	@fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
