# TABULON: build, run and test wrappers around CMake and Ninja.
#   make        build the release binary build/tabulon
#   make run    build it and start it on the card files in cards/
#   make test   sanitizer build, then every test through ctest
#   make bench  the benchmarks (never part of make test)
#   make fuzz   the libFuzzer targets (clang), each run for FUZZ_SECONDS

DEPS := cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev \
        libvterm-dev libbenchmark-dev
# libFuzzer comes with clang's runtime libraries.
FUZZ_DEPS := clang libclang-rt-14-dev
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 60

.PHONY: all run test bench fuzz deps clean

all: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build --target tabulon

run: all
	@mkdir -p cards
	@cd cards && ../build/tabulon

test: deps
	@cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABULON_SANITIZE=ON >/dev/null
	@cmake --build build-test -j $(JOBS)
	@cd build-test && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABULON_BENCH=ON -DTABULON_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bench/run build-bench

# Each target starts from its committed seeds; what it finds new is kept in
# build-fuzz/corpus/<target>, and a crashing input lands in build-fuzz/.
fuzz:
	@$(MAKE) --no-print-directory deps DEPS="$(DEPS) $(FUZZ_DEPS)"
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DTABULON_FUZZ=ON -DTABULON_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for t in $$(ls fuzz/corpus); do \
	    test -x build-fuzz/fuzz/fuzz_$$t || continue; \
	    mkdir -p build-fuzz/corpus/$$t; \
	    echo "== $$t"; \
	    (cd build-fuzz && fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        corpus/$$t ../fuzz/corpus/$$t) || exit 1; \
	done

# Installs the missing Debian packages when run as root; otherwise names them.
deps:
	@missing=$$(for p in $(DEPS); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	    | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" = 0 ]; then \
	        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	    else \
	        echo "TABULON needs these packages: sudo apt-get install $$missing"; exit 1; \
	    fi; \
	fi

clean:
	rm -rf build build-test build-bench build-fuzz
