# Two commands for a newcomer: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build play headless test bench validate clean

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

# Builds and runs every test; the window tests run under a virtual display.
test: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf $(BUILD)
