# Tessaly: `make play` sets up and runs the game, `make test` sets up, builds and runs every test.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
PLAY_ARGS  ?=
SERVER_ARGS ?=
CTEST_ARGS ?=

.PHONY: all deps configure build play server test test-asan bench format clean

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

bench: build
	cmake --build $(BUILD) --parallel $(JOBS) --target benchmarks
	$(BUILD)/bin/tessaly_bench

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
