# Front door. `make run` opens the window (or, without a display, corrects the demo
# files through the command-line tool); `make test` runs every test, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer and the WebAssembly build included;
# `make web` builds the core as WebAssembly.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WEB_BUILD  ?= build-web
WIN_BUILD  ?= build-windows
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Warnings are errors in the project's own builds (GCC and the fuzz build's clang);
# `make WERROR=OFF ...` for another compiler. A plain CMake build leaves it off.
WERROR     ?= ON

.PHONY: all deps build run test test-main test-asan test-fuzz test-web test-r r-install web windows windows-programs test-windows fuzz bench format clean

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

test: test-main test-asan test-fuzz test-web test-windows test-r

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

# The R package, assembled from r/ and the core's sources in $(R_BUILD): R CMD build,
# R CMD check --no-manual (failing on an error or a warning) and its tests, which
# compare it with kalvenor-cli on kalvenor-demo's files.
R_BUILD    ?= $(BUILD)/r
test-r: build
	@KALVENOR_CLI=$(BUILD)/bin/kalvenor-cli KALVENOR_DEMO=$(BUILD)/bin/kalvenor-demo \
		scripts/r-package --check $(R_BUILD)

# Installs the R package into R's library (R_LIBS when set).
r-install: deps
	@scripts/r-package --install $(R_BUILD)

# The WebAssembly build: the core and its modules' tests, compiled with emscripten at
# -O2 and run under node. Debian's emscripten runs its optimizer with node and needs
# the acorn module in /usr/share/nodejs, where a node not from Debian does not look.
WEB_ENV = NODE_PATH=/usr/share/nodejs

$(WEB_BUILD)/build.ninja: | deps
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node \
		-DKALVENOR_WERROR=$(WERROR) >/dev/null

web: deps $(WEB_BUILD)/build.ninja
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

test-web: web
	@ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)

# The Windows programs, cross-built with mingw-w64 (cmake/mingw-w64-x86_64.cmake) as
# static executables into $(WIN_BUILD)/bin, and the zip a Windows user unpacks: the
# window, the command-line tool, the page (from the WebAssembly build) and a README.
$(WIN_BUILD)/build.ninja: | deps
	@cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/wine-run \
		-DKALVENOR_WERROR=$(WERROR) >/dev/null

windows-programs: deps $(WIN_BUILD)/build.ninja
	@cmake --build $(WIN_BUILD) -j $(JOBS)

windows: windows-programs web
	@scripts/windows-zip $(WIN_BUILD) $(WEB_BUILD)

# The Windows build's tests under wine, in a wine prefix of its own: the core's
# suites, the command-line tests, and kalvenor-cli.exe's bytes against the Linux
# kalvenor-cli's (built by test-main into $(BUILD)).
test-windows: windows build
	@scripts/wine-tests $(WIN_BUILD) $(BUILD) $(JOBS)

fuzz: deps
	@WERROR=$(WERROR) scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: deps
	@bench/run

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WIN_BUILD)
