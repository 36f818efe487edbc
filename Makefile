# The two set-up commands: `make demo` and `make test`. Each installs what is missing, configures
# and builds.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-sanitize test-thread demo bench bench-ratios samples clean

all: build

deps:
	@sh tools/install-deps.sh
	@sh tools/install-python-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	./$(BUILD)/ostrane analyze examples/form.pbm
	./$(BUILD)/ostrane skew examples/form.pbm examples/skewed.pbm

# The stage benchmarks, the throughput with the cells' text (1 thread and the cores), then the
# side-by-side run against the comparison programs of bench/peers/ on the same pages (built into
# $(BUILD)/peers, their Debian packages installed by tools/install-bench-deps.sh), which ends
# with the table of ratios (bench-ratios alone).
bench: build
	./$(BUILD)/ostrane_bench
	cd $(BUILD) && ./text_throughput
	bash tools/bench-ratios.sh $(BUILD)

bench-ratios: build
	bash tools/bench-ratios.sh $(BUILD)

# Every test again on a build with AddressSanitizer and UndefinedBehaviorSanitizer (leak checking
# on); any report fails the run.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DOSTRANE_BENCH=OFF -DOSTRANE_PYTHON=OFF \
	    -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE_FLAGS)" \
	    -DCMAKE_MODULE_LINKER_FLAGS="$(SANITIZE_FLAGS)" \
	    $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The analyzer interface on 8 threads at once (tests/threads: a C program, each thread with a
# handle of its own, against single-thread calls) on a build with ThreadSanitizer; a reported data
# race fails the run.
THREAD_BUILD ?= build-thread
THREAD_FLAGS = -fsanitize=thread -fno-omit-frame-pointer
test-thread: deps
	cmake -S . -B $(THREAD_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRANE_BENCH=OFF \
	    -DOSTRANE_PYTHON=OFF -DCMAKE_CXX_FLAGS="$(THREAD_FLAGS)" -DCMAKE_C_FLAGS="$(THREAD_FLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$(THREAD_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(THREAD_FLAGS)" \
	    -DCMAKE_MODULE_LINKER_FLAGS="$(THREAD_FLAGS)" \
	    $(CMAKE_FLAGS)
	cmake --build $(THREAD_BUILD) -j $(JOBS) --target test_threads
	cd $(THREAD_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest --output-on-failure -R '^analyzer_threads$$'

# Draws the sample pages of examples/ again; a page whose file holds the same bytes is left
# untouched, so that a clean tree stays clean.
samples: build
	./$(BUILD)/make_sample_pages examples

clean:
	rm -rf $(BUILD)

# The 32-bit Windows DLL, cross-built with Debian's mingw-w64 toolchain (installed when missing):
# $(WINDOWS_BUILD)/ostrane.dll, checked to export exactly the decorated stdcall names. Its own
# CMake project, so it needs none of the Linux program's packages.
WINDOWS_BUILD ?= build-windows
WINDOWS_CMAKE_FLAGS ?=

.PHONY: windows windows-test

windows:
	@sh tools/install-windows-deps.sh
	cmake -S cmake/windows -B $(WINDOWS_BUILD) \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-i686.cmake $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	sh tests/windows/check_exports.sh $(WINDOWS_BUILD)/ostrane.dll

# The Windows tests under Wine (installed when missing): the platform layer, then the host program
# that loads the DLL and compares its results with the Linux library's on every page of the tests
# and benchmarks (ComparisonPages, tests/support/PageSets.cpp). With
# WINDOWS_CMAKE_FLAGS=-DOSTRANE_FPMATH=387 the DLL is built with x87 arithmetic instead of SSE2,
# and the comparison catches it.
windows-test: configure windows
	cmake --build $(BUILD) -j $(JOBS) --target ostrane
	@sh tools/install-windows-deps.sh wine
	sh tests/windows/run_wine_tests.sh $(BUILD) $(WINDOWS_BUILD)

# The Python package alone: installs its Debian packages, builds the shared library, the
# program and the extension, and runs the package's pytest suite through ctest.
.PHONY: python-test
python-test: deps
	@sh tools/install-python-deps.sh
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DOSTRANE_PYTHON=ON
	cmake --build $(BUILD) -j $(JOBS) --target ostrane ostrane_cli ostrane_python
	cd $(BUILD) && ctest --output-on-failure -R '^python_'

# The libFuzzer targets (fuzz/), built with clang (installed when missing) under AddressSanitizer
# and UndefinedBehaviorSanitizer: each runs FUZZ_SECONDS (all at once) from its seed corpus, with
# a 10 s limit per input and 2 GB of memory; any crash, leak, slow input or broken promise of the
# interface fails the run. The saved inputs of fuzz/regressions/ run first.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz
fuzz: deps
	@sh tools/install-fuzz-deps.sh
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DOSTRANE_FUZZ=ON -DOSTRANE_TESTS=OFF -DOSTRANE_BENCH=OFF -DOSTRANE_PYTHON=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target ostrane_fuzzers
	sh fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
