# Entry points; CMake presets do the work.
.PHONY: all deps build run test test-app test-host bench screenshots fuzz clean format

# One compile job per core, as far as the free memory holds them (about 1.5 GiB
# each for the heaviest units).
JOBS ?= $(shell awk -v cores=$$(nproc) '/MemAvailable/ { n = int($$2 / 1572864); if (n < 1) n = 1; print (n < cores ? n : cores) }' /proc/meminfo)

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

run: build
	@bash scripts/run-local.sh

test-app: build
	@ctest --preset dev

test-host: deps
	@bash scripts/host-test.sh

test: test-app test-host

bench: deps
	@bash bench/run.sh

screenshots: build
	@bash scripts/screenshots.sh

# Every reader of outside input under libFuzzer with sanitizers (clang, in
# build/fuzz): FUZZ_SECONDS per target (default 60), FUZZ_TARGETS to choose.
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash fuzz/run.sh

clean:
	rm -rf build

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
