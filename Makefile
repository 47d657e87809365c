# Two entry points: `make run` starts the engine, `make test` runs the whole suite.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build engine deps configure clean bench install asan asan-ci tsan

deps:
	@bash scripts/install-deps.sh

# A build folder made by another generator is started afresh: CMake refuses to switch in place.
configure: deps
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$$' $(BUILD_DIR)/CMakeCache.txt; then \
	  rm -rf $(BUILD_DIR); fi
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# What running the engine needs and no more: the library, the engine, the data generator and
# the data it writes (CMakeLists.txt, target `engine`); the tests and benchmarks wait for
# `make test` and `make bench`.
engine: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target engine

# The engine reads its learned data from the build's own data directory.
run: engine
	@VELMORA_HOME=$(abspath $(BUILD_DIR)) ./$(BUILD_DIR)/dravik

# The engine to /usr/local/bin, the generated data to /usr/local/share/zuk/data (the default home).
install: engine
	@cmake --install $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b"; done

# The whole suite again as a Sanitize build (the debug checks under AddressSanitizer and
# UndefinedBehaviorSanitizer at -O1, CMakeLists.txt) in a build folder of its own, without the
# benchmarks. ASAN_CTEST_ARGS adds arguments to its ctest. The flags live in the build type: a
# folder configured by the former Debug recipe has its extra flags emptied.
ASAN_DIR ?= build-asan
ASAN_RUN_SWEEPS ?= ON
ASAN_LEFT_OUT_PROGRAMS ?=
asan: deps
	@if [ -f $(ASAN_DIR)/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$$' $(ASAN_DIR)/CMakeCache.txt; then \
	  rm -rf $(ASAN_DIR); fi
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS= \
	  -DCMAKE_EXE_LINKER_FLAGS= -DZUK_RUN_SWEEPS=$(ASAN_RUN_SWEEPS) \
	  -DZUK_LEFT_OUT_TEST_PROGRAMS='$(ASAN_LEFT_OUT_PROGRAMS)' >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS) $(ASAN_CTEST_ARGS)

# CI's sanitizer run: the same build and suite less the long sweeps named in
# scripts/sanitizer-sweeps.txt (`make test` runs them in Release); every other test of every
# program runs. ASAN_LEFT_OUT_PROGRAMS="test_a;test_b" leaves whole test programs out.
asan-ci: ASAN_RUN_SWEEPS = OFF
asan-ci: asan

# The test programs that run threads (CMakeLists.txt, ZUK_THREADED_TEST_PROGRAMS), the engine
# program their engine processes run included, as a ThreadSanitize build in a build folder of its
# own; a report fails its test. The long single-threaded sweeps stay out, as in asan-ci. A
# developer's check, not CI's. TSAN_CTEST_ARGS adds arguments to its ctest.
TSAN_DIR ?= build-tsan
tsan: deps
	@if [ -f $(TSAN_DIR)/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$$' $(TSAN_DIR)/CMakeCache.txt; then \
	  rm -rf $(TSAN_DIR); fi
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=ThreadSanitize -DCMAKE_CXX_FLAGS= \
	  -DCMAKE_EXE_LINKER_FLAGS= -DZUK_RUN_SWEEPS=OFF -DZUK_LEFT_OUT_TEST_PROGRAMS= >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)
	@cd $(TSAN_DIR) && ctest --output-on-failure -j $(JOBS) $(TSAN_CTEST_ARGS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)
