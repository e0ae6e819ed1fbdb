# The README's two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
# The benchmarks' figures come from an optimised build of their own.
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench bench-build bench-memory clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/velnara

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

bench-build: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target velnara velnara_benchmarks

bench: bench-build
	scripts/run-benchmarks $(BENCH_BUILD)

# Thirty runs of the program at each screen size: about ten minutes.
bench-memory: bench-build
	bench/run-memory.sh $(BENCH_BUILD)/bin/velnara

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)
