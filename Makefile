# Front door. `make run` opens the window (or, without a display, corrects the demo
# files through the command-line tool); `make test` runs every test, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer included.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Warnings are errors in the project's own builds (GCC and the fuzz build's clang);
# `make WERROR=OFF ...` for another compiler. A plain CMake build leaves it off.
WERROR     ?= ON

.PHONY: all deps build run test test-main test-asan test-fuzz fuzz bench format clean

all: build

deps:
	@scripts/install-deps

# Configured every time (quick once the cache exists), so that WERROR always holds.
build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKALVENOR_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run

test: test-main test-asan test-fuzz

test-main: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The window's tests are left out here: the sanitizers are for the core's byte and
# number handling, and Qt's own allocations would only add noise.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALVENOR_SANITIZE=ON \
		-DKALVENOR_APP=OFF -DKALVENOR_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# A short fixed-count run of each fuzz target over its seeds, so that the targets
# keep building and running.
test-fuzz: deps
	@WERROR=$(WERROR) scripts/fuzz $(FUZZ_BUILD) --runs 3000

fuzz: deps
	@WERROR=$(WERROR) scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: deps
	@bench/run

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
