# Shortcuts for the everyday tasks; the scripts do the work.
.PHONY: setup build run test format lint bench

setup:
	bash scripts/setup.sh

build:
	bash scripts/build.sh

run:
	bash scripts/run.sh

test:
	bash scripts/test.sh

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.hpp' 'config/*.cpp' 'config/*.hpp' 'tests/*.cpp' 'bench/*.cpp')
	npx prettier --write page tests

lint:
	clang-tidy -p build $$(git ls-files 'src/*.cpp')
	npx eslint page tests
	npx tsc --noEmit -p tsconfig.json
