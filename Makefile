# Two commands for a newcomer: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build play headless test suite bench validate clean sanitize fuzz

setup:
	bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Plays the game in a window.
play: build
	./$(BUILD)/shopkeeper

# Ten seconds of the game without a window, with a state dump.
headless: build
	./$(BUILD)/shopkeeper --headless --frames 600 --save $(BUILD)/headless.db --dump $(BUILD)/headless.json
	@echo "state dump: $(BUILD)/headless.json"

validate: build
	./$(BUILD)/shopkeeper validate content

# Builds and runs every test: the suite, then the same suite and a soak in
# the checked build (make sanitize). This is what CI runs (.ci/run).
test: suite
	$(MAKE) sanitize

# The suite alone, in the normal build; the window tests run under a virtual display.
suite: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# The suite and a soak (scripts/soak.sh: the scripted loops, and the bot for
# two hours of game time) with AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build of its own (-O1, line tables only, no benchmarks) where each test
# may take four times as long. Memory the D-Bus library and the Java VM keep
# to the end is not ours and is suppressed (scripts/lsan.supp); every other
# leak or fault fails the run. Warnings are not errors here: the sanitizers
# make GCC report false "maybe uninitialized".
SAN_BUILD ?= build-sanitize
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize: setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOPKEEPER_SANITIZE=ON -DSHOPKEEPER_WERROR=OFF
	cmake --build $(SAN_BUILD) -j$(JOBS)
	cd $(SAN_BUILD) && $(SAN_ENV) xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j$(JOBS)
	$(SAN_ENV) bash scripts/soak.sh $(SAN_BUILD)

# libFuzzer targets (clang): ./build-fuzz/fuzz_content fuzz/corpus/content, and so on.
FUZZ_BUILD ?= build-fuzz
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHOPKEEPER_FUZZ=ON \
		-DSHOPKEEPER_WINDOW=OFF -DSHOPKEEPER_WERROR=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_content fuzz_save fuzz_script
	@echo "run: ./$(FUZZ_BUILD)/fuzz_save fuzz/corpus/save (likewise content, script)"

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
