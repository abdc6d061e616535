# vantle: `make demo` runs the client against the demo server; `make test` runs every test.
SHELL := /bin/bash
ROOT := $(abspath .)
JOBS ?= $(shell nproc)

.PHONY: all deps ui host build demo test bench package clean

all: build

deps:
	@scripts/install-deps.sh

ui: deps
	@npm run --silent build -- --logLevel warn

host: ui
	@cmake -S host -B build/host -DVANTLE_UI_DIR=$(ROOT)/build/ui -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_RULE_MESSAGES=OFF >/dev/null
	@cmake --build build/host -j $(JOBS) -- --no-print-directory --quiet

build: host

# The demo builds first itself, with the build's lines in build/demo.log.
demo:
	@scripts/demo.sh

test: build
	@scripts/run-tests.sh

package: build
	@scripts/package.sh

bench: build
	@bench/run-all.sh

clean:
	rm -rf build
