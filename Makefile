# Front door. `make run` opens the window (or, without a display, corrects the demo
# files through the command-line tool); `make test` runs every test, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer included.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test test-main test-asan test-fuzz fuzz bench format clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: deps $(BUILD)/build.ninja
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
		-DKALVENOR_APP=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# A short fixed-count run of each fuzz target over its seeds, so that the targets
# keep building and running.
test-fuzz: deps
	@scripts/fuzz $(FUZZ_BUILD) --runs 3000

fuzz: deps
	@scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: deps
	@bench/run

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
