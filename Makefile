# Entry points; CMake presets do the work.
.PHONY: all deps build run test test-app test-host bench screenshots fuzz clean format

JOBS ?= $(shell nproc)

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
