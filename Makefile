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
	@test -f $(BUILD_DIR)/compile_commands.json || { echo "no $(BUILD_DIR)/compile_commands.json: run make build, or make lint BUILD_DIR=<configured build folder>"; exit 1; }
	clang-tidy -p $(BUILD_DIR) --quiet $$(git ls-files 'src/*.cpp')
	npx eslint page tests
	npx tsc --noEmit -p tsconfig.json
