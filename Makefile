# The two set-up commands: `make demo` and `make test`. Each installs what is missing, configures
# and builds.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo bench samples clean

all: build

deps:
	@sh tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	./$(BUILD)/ostrane analyze examples/form.pbm
	./$(BUILD)/ostrane skew examples/form.pbm examples/skewed.pbm

bench: build
	./$(BUILD)/ostrane_bench

# Draws the sample pages of examples/ again.
samples: build
	./$(BUILD)/make_sample_pages examples

clean:
	rm -rf $(BUILD)
