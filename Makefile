# Tessaly: `make play` sets up and runs the game, `make test` sets up, builds and runs every test.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
PLAY_ARGS  ?=
SERVER_ARGS ?=
CTEST_ARGS ?=

.PHONY: all deps configure build play server test test-asan test-tsan fuzz bench bench-server format clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) --parallel $(JOBS)

# The game against a local game server on a free port (scripts/play).
play: build
	scripts/play $(BUILD) $(PLAY_ARGS)

# A game server in the foreground (port 8080 unless SERVER_ARGS says otherwise).
server: build
	$(BUILD)/bin/tessaly-server $(if $(wildcard $(BUILD)/res/server-seed),--seed $(BUILD)/res/server-seed) $(SERVER_ARGS)

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure --parallel $(JOBS) $(CTEST_ARGS)

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSALY_SANITIZE=ON $(CMAKE_FLAGS)

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) --parallel $(JOBS) --target tessaly_sanitized_suites
	cd $(ASAN_BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure --parallel $(JOBS) -L '^(unit|scene)$$' $(CTEST_ARGS)

# ThreadSanitizer build of the unit, scene, net and server suites. The build's own tools (the resource packer)
# run with reports off: their races would be librsvg's threads, not ours.
$(TSAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_TSAN=ON $(CMAKE_FLAGS)

TSAN_ENV = TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp"

test-tsan: deps $(TSAN_BUILD)/build.ninja
	TSAN_OPTIONS="report_bugs=0" cmake --build $(TSAN_BUILD) --parallel $(JOBS) --target tessaly_tsan_suites
	cd $(TSAN_BUILD) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(TSAN_ENV) \
		ctest --output-on-failure --parallel $(JOBS) -L '^(unit|scene|net|server)$$' $(CTEST_ARGS)

# libFuzzer harnesses (clang, ASan + UBSan), each run for FUZZ_SECONDS from its seed corpus (scripts/fuzz).
$(FUZZ_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_FUZZ=ON $(CMAKE_FLAGS)

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) --parallel $(JOBS) --target fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz $(FUZZ_BUILD)

bench: build
	cmake --build $(BUILD) --parallel $(JOBS) --target benchmarks
	$(BUILD)/bin/tessaly_bench

# The game server under 50 clients, on SQLite and PostgreSQL (bench/server).
bench-server: build
	cmake --build $(BUILD) --parallel $(JOBS) --target tessaly_server_bench
	$(BUILD)/bin/tessaly_server_bench

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
