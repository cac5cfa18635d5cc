# The README's commands. Everything builds into build/; the application folder is build/app/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure programs build run run-soundloft test bench clean

deps:
	@scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The application folder alone: the programs, the tools and their files, no tests.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target orvane_app -- --no-print-directory

build: configure
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

run: programs
	$(BUILD)/app/cinemill

run-soundloft: programs
	$(BUILD)/app/soundloft

# A test that fails is run once more and its first failure stays in the log: the sound tests depend on a
# live sound server's timing under parallel load, and one late buffer must not hide every other result.
test: build
	@scripts/with-sound-server.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --repeat until-pass:2

bench: build
	@bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
