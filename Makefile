# The two commands a new machine needs: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# WERROR=ON makes every warning an error, as CI builds.
WERROR ?= OFF
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30

.PHONY: deps configure build run test test-fast sanitize format-check bench fuzz clean

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTALVEX_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/app/talvex

# The tests run side by side: none shares a display, a port or a folder with another.
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The quick loop while developing: the listing core, talvex-list and the
# offscreen windows (ctest labels core, cli, gui); no X server, office or whole disk.
test-fast: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -L '^(core|cli|gui)$$'

# The whole suite once more, built with AddressSanitizer and UBSan (leak check on).
SANITIZE_DIR ?= build-sanitize
sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_SANITIZE=ON -DTALVEX_WERROR=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

format-check: deps
	scripts/check-format

bench: build
	scripts/run-bench $(BUILD_DIR)

# The fuzz targets, built with clang in their own folder; each runs FUZZ_SECONDS.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target talvex_fuzzers
	scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
