# The two commands a new machine needs: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# WERROR=ON makes every warning an error, as CI builds.
WERROR ?= OFF
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30

.PHONY: deps deps-test configure configure-run build build-run run test test-fast sanitize \
	format-check bench fuzz deb deb-check clean

# The Debian packages building and running need (scripts/debian-packages.txt).
deps:
	@scripts/install-deps

# Those and what only the tests and benchmarks need (scripts/debian-packages-tests.txt).
deps-test:
	@scripts/install-deps --tests

# The program alone, without tests and benchmarks, so it needs no test package.
configure-run: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTALVEX_WERROR=$(WERROR) \
		-DBUILD_TESTING=OFF

build-run: configure-run
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build-run
	$(BUILD_DIR)/app/talvex

configure: deps-test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTALVEX_WERROR=$(WERROR) \
		-DBUILD_TESTING=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# talvex_<version>_amd64.deb in $(BUILD_DIR).
deb: build-run
	cd $(BUILD_DIR) && cpack --config CPackConfig.cmake

# Installs the package into a fresh Debian 12 root, runs it there and removes it again
# (needs root and the machine's package sources; skips with a message without them).
deb-check: deb deps-test
	scripts/deb-check $(BUILD_DIR)

# The tests run side by side: none shares a display, a port or a folder with another.
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The quick loop while developing: the listing core, talvex-list and the
# offscreen windows (ctest labels core, cli, gui); no X server, office or whole disk.
test-fast: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -L '^(core|cli|gui)$$'

# The whole suite once more, built with AddressSanitizer and UBSan (leak check on).
SANITIZE_DIR ?= build-sanitize
sanitize: deps-test
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_SANITIZE=ON -DTALVEX_WERROR=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

format-check: deps-test
	scripts/check-format

bench: build
	scripts/run-bench $(BUILD_DIR)

# The fuzz targets, built with clang in their own folder; each runs FUZZ_SECONDS.
fuzz: deps-test
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target talvex_fuzzers
	scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
