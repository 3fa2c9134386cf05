# Two commands do everything on a fresh Debian 12 machine:
#   make run    install what is missing, build optimised, boot a handset
#   make test   install what is missing, build with sanitizers, run every test
#   make bench  the optimised build's benchmarks, each beside its peer
#   make fuzz   the sanitizer build's fuzz targets, each for FUZZ_SECONDS (60 by default)
#   make tsan   the test programs of ports that players' and workers' threads call into, under ThreadSanitizer
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
FUZZ_SECONDS ?= 60
TSAN_BUILD ?= build-tsan
# The test programs built into the ThreadSanitizer tree, and the tests of theirs that it runs.
TSAN_TARGETS = wp_audio_test
TSAN_TESTS = ^Media[.]
# A few tests more than there are cores, at most four: tests waiting on the programs they started leave no core
# idle, but each page fault of a sanitized program costs more the more of them run at once (on a virtual machine
# some 8 µs a fault at a load of 3, 50-70 µs at 20), so past four tests at once the CPU time grows faster than the
# wall time shrinks (8 cores: 5 jobs 5.8 min and 24 CPU-min, 10 jobs 5.3 min and 40 CPU-min). The suite passes
# at twice the cores too.
TEST_JOBS ?= $(shell j=$$(( $(JOBS) + 2 )); [ $$j -gt 4 ] && j=4; echo $$j)
# The sanitizer tree is compiled by at most five jobs for the same reason: on a shared machine every compile
# takes longer in CPU time the more cores run at once, and the tree is a third of the suite's work.
TEST_BUILD_JOBS ?= $(shell j=$(JOBS); [ $$j -gt 5 ] && j=5; echo $$j)
# A handset library is linked by a test and loaded again from the handset root's copy; the two copies' globals are
# the same definitions, so only definitions of different sizes count as ODR violations.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_odr_violation=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: run test fuzz tsan build test-build bench bootstrap clean

bootstrap:
	@./scripts/bootstrap

# The optimised tree is clang's too, built by Ninja in batches of sources like the sanitizer tree: a third of the
# compile time of one compile a source, which keeps CI's build of it cheap. Every header compiles on its own
# (scripts/check-headers), so the tree builds as well without batches and with GCC.
build: bootstrap
	@grep -qs 'CMAKE_GENERATOR:INTERNAL=Ninja' $(BUILD)/CMakeCache.txt && \
		grep -qs 'CMAKE_CXX_COMPILER:.*clang++' $(BUILD)/CMakeCache.txt || rm -rf $(BUILD)
	@cmake -G Ninja -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVARN_BUILD_TESTS=OFF -DVARN_BUILD_BENCH=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./scripts/run-handset $(BUILD)

# The sanitizer tree is clang's, with libFuzzer for the fuzz targets, built by Ninja in batches of sources
# (cmake/unity.cmake); a tree left by another compiler or generator is made anew.
test-build: bootstrap
	@grep -qs 'CMAKE_GENERATOR:INTERNAL=Ninja' $(TEST_BUILD)/CMakeCache.txt && \
		grep -qs 'CMAKE_CXX_COMPILER:.*clang++' $(TEST_BUILD)/CMakeCache.txt || rm -rf $(TEST_BUILD)
	@cmake -G Ninja -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(TEST_BUILD_JOBS)

test: test-build
	@rm -rf $(TEST_BUILD)/test-roots
	@cd $(TEST_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(TEST_JOBS)

fuzz: test-build
	@cd $(TEST_BUILD) && $(SANITIZER_ENV) VARN_FUZZ_SECONDS=$(FUZZ_SECONDS) \
		ctest --output-on-failure -L fuzz -j $(JOBS) --timeout $$(( 3 * $(FUZZ_SECONDS) + 300 ))

# ThreadSanitizer needs a tree of its own, clang's like the sanitizer tree.
tsan: bootstrap
	@cmake -G Ninja -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVARN_TSAN=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(TEST_BUILD_JOBS) --target $(TSAN_TARGETS)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(TEST_JOBS) -R '$(TSAN_TESTS)'

# Every program runs, each beside its peer; then the ones that missed a goal (or failed) are named and make fails.
bench: build
	@missed=; for b in $(BUILD)/bench/bin/*; do [ -x "$$b" ] || continue; echo "== $$(basename $$b)"; \
		"$$b" || missed="$$missed $$(basename $$b)"; done; \
	if [ -n "$$missed" ]; then echo "benchmarks that missed a goal or failed:$$missed" >&2; exit 1; fi

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TSAN_BUILD)
