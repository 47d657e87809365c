# Two entry points: `make run` starts the engine, `make test` runs the whole suite.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps configure clean bench install

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The engine reads its learned data from the build's own data directory.
run: build
	@VELMORA_HOME=$(abspath $(BUILD_DIR)) ./$(BUILD_DIR)/dravik

# The engine to /usr/local/bin, the generated data to /usr/local/share/zuk/data (the default home).
install: build
	@cmake --install $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD_DIR)
