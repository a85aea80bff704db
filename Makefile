# The commands of the README:
#   make test   set up the machine, configure, build and run every test
#   make build  set up the machine and build everything
#   make demo   build the programs the demo runs, then install a sample disk set into a
#               fresh library, headless, list its shelves, search it and write the pages of
#               its books with an index to open in a browser (tools/demo.sh; everything under
#               $(BUILD_DIR)/demo/)
# CI (CI=true) builds with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/; its
# demo runs there too, on the programs its tests built.

JOBS      ?= $(shell nproc)
SANITIZE  ?= $(if $(filter true 1 yes,$(CI)),ON,OFF)
BUILD_DIR ?= $(if $(filter ON,$(SANITIZE)),build-asan,build)
BUILD_TYPE ?= RelWithDebInfo
# The sanitizer build compiles with clang, which builds it in about half the time GCC takes;
# the plain build stays with the system's default compiler.
COMPILERS ?= $(if $(filter ON,$(SANITIZE)),-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

.PHONY: all setup configure build test demo tsan fuzz bench format clean

all: build

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja \
	    -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DQUILLORA_SANITIZE=$(SANITIZE) $(COMPILERS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure --timeout 300

# The demo runs the installer (with its resource library), the disk-set writer (which compiles
# the set's books, with the full-text kit library), the shelf lister, the search tool and the
# page writer: it builds those and what they link, not the tests and fuzz replays.
DEMO_TARGETS = ShelfLoader quillora_slres make_sample_library shelf_list shelf_search \
               shelf_pages vdk200
demo: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(DEMO_TARGETS)
	@BUILD_DIR=$(BUILD_DIR) bash tools/demo.sh

# The table layer's tests (tables, compressor, named semaphores) under ThreadSanitizer, in
# build-tsan/. Not part of `make test`: it is a build of its own.
TSAN_TESTS = storage_test storage_compress_test foundation_sync_test platform_sync_test
tsan: setup
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLORA_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS) storage_table_probe
	@set -e; for t in $(TSAN_TESTS); do TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tools/tsan.supp $(TSAN_OPTIONS)" build-tsan/bin/$$t; done

# libFuzzer builds of the fuzz targets, with clang; run one as build-fuzz/<target> <corpus-dir>.
fuzz:
	@bash tools/setup.sh
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLORA_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-tsan build-fuzz
