# Shortcuts for the everyday tasks; the scripts do the work.
.PHONY: setup build run test format lint

# clang-tidy reads the compile commands of a configured build folder (`make build` makes build/).
BUILD_DIR ?= build

setup:
	bash scripts/setup.sh

build:
	bash scripts/build.sh

run:
	bash scripts/run.sh

test:
	bash scripts/test.sh

format:
	bash scripts/format.sh

lint:
	BUILD_DIR=$(BUILD_DIR) bash scripts/tidy.sh
	npx eslint page tests
	npx tsc --noEmit -p tsconfig.json
