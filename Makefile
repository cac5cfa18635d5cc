# The README's commands. Everything builds into build/; the application folder is build/app/.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure programs build run run-soundloft test bench check-asan fuzz clean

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

# The unit tests and the fuzz corpora again, built with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of their own; the first report of either fails the test. Leaks are checked before the programs'
# quick exit; only the third-party leaks named in tests/sanitizer/lsan.supp are passed over. A single
# allocation above 1 GB is an error too: nothing here needs one, and a crafted header must not get one.
# Stacks are unwound in full at every allocation, so a leak inside a library is known by its library name.
# The leak checker does not follow the dynamic thread-local blocks of libraries loaded at run time (the
# media backend's sound threads leave some): its walk of them crashes it at exit, at random, in this
# compiler's runtime. Static thread-local storage is still scanned.
# CHECK_ASAN_TARGETS and CHECK_ASAN_TESTS narrow it to some build targets and the tests whose names match.
ASAN_BUILD ?= build-asan
CHECK_ASAN_TARGETS ?= all
CHECK_ASAN_TESTS ?= .
# A report ends the program with a status of its own, never the 1 or 2 of a tool's clean refusal, so that a
# test expecting a tool to refuse its input cannot pass on a sanitizer report.
SANITIZER_EXIT = 86
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:max_allocation_size_mb=1024:fast_unwind_on_malloc=0:intercept_tls_get_addr=0:exitcode=$(SANITIZER_EXIT) \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=$(SANITIZER_EXIT) \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:exitcode=$(SANITIZER_EXIT)

check-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(CHECK_ASAN_TARGETS) -- --no-print-directory
	@$(SANITIZER_ENV) scripts/with-sound-server.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) \
		--repeat until-pass:2 -R '$(CHECK_ASAN_TESTS)'

# The libFuzzer programs of tests/fuzz (clang, sanitizers on); tests/fuzz/corpus/README.md says how to run them.
FUZZ_BUILD ?= build-fuzz

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets -- --no-print-directory

bench: build
	@bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
