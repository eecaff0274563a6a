# Front door of the build. Every target that needs packages runs `deps` first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
# Passed to each benchmark, e.g. BENCH_ARGS="--benchmark_repetitions=5".
BENCH_ARGS ?=

PACKAGES := g++ make cmake pkg-config \
  libboost1.74-dev libboost-log1.74-dev \
  libtinyxml-dev libpugixml-dev zlib1g-dev libssl-dev openssl \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libengine-gost-openssl
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
# The GOST engine for OpenSSL (also in PACKAGES: the GOST provider kinds run on it):
# the reference the cipher benchmarks measure against.
BENCH_PACKAGES := libengine-gost-openssl

.PHONY: deps deps-fuzz deps-clang deps-bench deps-format format format-check build build-asan build-tsan build-clang test test-asan test-tsan test-clang bench fuzz demo clean

define install_missing
	@missing=""; for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages:$$missing"; echo "Run as root: apt-get install -y --no-install-recommends$$missing"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

deps-fuzz: deps
	$(call install_missing,$(FUZZ_PACKAGES))

# clang and its sanitizer runtimes (the clang build runs the tests under ASan and UBSan).
deps-clang: deps
	$(call install_missing,clang-14 libclang-rt-14-dev)

deps-bench: deps
	$(call install_missing,$(BENCH_PACKAGES))

# One version of clang-format, so that every machine formats alike (.clang-format).
deps-format:
	$(call install_missing,clang-format-14)

# The install test reads the build's target graph from the CMake file API, whose
# query must be there before the first configure.
define file_api_query
	@mkdir -p build/$(1)/.cmake/api/v1/query && touch build/$(1)/.cmake/api/v1/query/codemodel-v2
endef

FORMAT_FILES = git ls-files '*.c' '*.cpp' '*.h'

# Fails, naming the places, on a source file that clang-format would change.
format-check: deps-format
	$(FORMAT_FILES) | xargs clang-format-14 --dry-run --Werror

format: deps-format
	$(FORMAT_FILES) | xargs clang-format-14 -i

build: deps
	$(call file_api_query,default)
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	$(call file_api_query,asan)
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

build-tsan: deps
	$(call file_api_query,tsan)
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)

# clang with its thread-safety analysis, every warning an error, under
# AddressSanitizer and UndefinedBehaviorSanitizer.
build-clang: deps-clang
	$(call file_api_query,clang)
	cmake --preset clang
	cmake --build --preset clang -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

test-tsan: build-tsan
	ctest --preset tsan -j $(JOBS)

test-clang: build-clang
	ctest --preset clang -j $(JOBS)

bench: deps-bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench_*; do [ -x "$$b" ] && { echo "== $$b"; "$$b" $(BENCH_ARGS) || exit 1; }; done; true

# Each fuzz target runs for a bounded time, FUZZ_JOBS of them side by side; a
# target that fails fails the step (fuzz/run-targets.sh). Builds the fuzz targets only.
FUZZ_JOBS ?= $(JOBS)
FUZZ_TARGETS := $(patsubst fuzz/%.cpp,fuzz_%,$(wildcard fuzz/*.cpp))
fuzz: deps-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	fuzz/run-targets.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The demo client against the test server with the sample market; DEMO_ARGS=--verbose
# prints each message's XML. Builds only what it runs: the library, the test server and
# the demo (not the tests).
# DEMO_CSP=MP runs the session over crypto kind 4 (the message-protection library),
# DEMO_CSP=MPSSL over crypto kind 5 (the SSL library).
DEMO_ARGS ?=
DEMO_CSP ?=
DEMO_TARGETS := qxmlaccessor testserver qxa_demo $(if $(DEMO_CSP),mespro sslpro qxa_test_pki)
demo: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target $(DEMO_TARGETS)
	QXA_DEMO_CSP=$(DEMO_CSP) tools/demo/run-demo.sh build/default $(DEMO_ARGS)

clean:
	rm -rf build
