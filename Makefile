# TABULON: build, run and test wrappers around CMake and Ninja.
#   make          build the release binary build/tabulon
#   make run      build it and start it on the card files in cards/
#   make package  the Debian package build/tabulon_<version>_<arch>.deb
#   make test     sanitizer build, then every test through ctest
#   make screens  the pictures of the screens in doc/screens, drawn anew
#   make bench    the benchmarks (never part of make test)
#   make fuzz     the libFuzzer targets (clang), each run for FUZZ_SECONDS
#
# Each asks only for the Debian packages it needs.

BUILD_DEPS := cmake ninja-build g++ pkg-config libncurses-dev libunistring-dev
# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies from the
# binary; CPack finds the binaries with file.
PACKAGE_DEPS := dpkg-dev file
# The package is checked as the distribution checks it: lintian, and
# devscripts' hardening-check; the completions are tried in bash and zsh.
PACKAGE_CHECK_DEPS := lintian devscripts zsh
# python3-vobject: an independent vCard parser that reads what export writes.
TEST_DEPS := libgtest-dev libgmock-dev libvterm-dev mandoc python3-vobject $(PACKAGE_DEPS) \
    $(PACKAGE_CHECK_DEPS)
BENCH_DEPS := libbenchmark-dev
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 60

# $(call need,PACKAGES): the deps target for just these packages.
need = @$(MAKE) --no-print-directory deps DEPS="$(1)"

.PHONY: all run package test screens bench fuzz deps clean

all:
	$(call need,$(BUILD_DEPS))
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABULON_TESTS=OFF >/dev/null
	@cmake --build build -j $(JOBS)

run: all
	@mkdir -p cards
	@cd cards && ../build/tabulon

package:
	$(call need,$(BUILD_DEPS) $(PACKAGE_DEPS))
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABULON_TESTS=OFF >/dev/null
	@cmake --build build -j $(JOBS) --target package

test:
	$(call need,$(BUILD_DEPS) $(TEST_DEPS))
	@cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABULON_SANITIZE=ON >/dev/null
	@cmake --build build-test -j $(JOBS)
	@cd build-test && ctest --output-on-failure -j $(JOBS)

# The pictures come from the screens on the tests' headless console, so
# they are drawn by the test build; a test holds them to the screens.
screens:
	$(call need,$(BUILD_DEPS) $(TEST_DEPS))
	@cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABULON_SANITIZE=ON >/dev/null
	@cmake --build build-test -j $(JOBS) --target write_screens
	@build-test/tools/write_screens doc/screens

bench:
	$(call need,$(BUILD_DEPS) $(BENCH_DEPS))
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABULON_BENCH=ON -DTABULON_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bench/run build-bench

# libFuzzer comes with clang's runtime libraries, packaged per clang version:
# clang first, then the runtime of the clang it installed.
#
# Each target starts from its committed seeds; what it finds new is kept in
# build-fuzz/corpus/<target>, and a crashing input lands in build-fuzz/.
fuzz:
	$(call need,$(BUILD_DEPS) clang)
	@version=$$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1); \
	if [ -z "$$version" ]; then echo "cannot tell the version of clang"; exit 1; fi; \
	$(MAKE) --no-print-directory deps DEPS="libclang-rt-$$version-dev"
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
