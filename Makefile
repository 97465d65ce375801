# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
GENERATOR  ?= Ninja
WERROR     := $(if $(CI),ON,OFF)
CMAKE_ARGS ?=
# Package groups of scripts/install-deps.sh beyond what building and testing need.
DEPS       ?=
FUZZ_SECONDS ?= 60
SOAK_ACTIONS ?= 100000
SOAK_SEED    ?= 1
SOURCES = $$(git ls-files '*.cpp' '*.h')

.PHONY: all deps configure build run test test-asan bench format format-check clean fuzz \
	fuzz-short soak leakcheck package

all: build

# The benchmarks are built where Google Benchmark is installed; `make run` does without it.
test bench: DEPS += bench

deps:
	@scripts/install-deps.sh $(DEPS)

CONFIGURE_CMD = cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DTINTWELL_WERROR=$(WERROR) $(CMAKE_ARGS)

# CMake's configure step runs only when the build folder has no cache yet or the command differs
# from the last one that succeeded (another CMAKE_ARGS, CI's WERROR); edits of the CMakeLists.txt
# files are picked up by the build step itself.
configure: deps
	@$(shell mkdir -p $(BUILD))$(file > $(BUILD)/configure.want,$(CONFIGURE_CMD))
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || ! cmp -s $(BUILD)/configure.want $(BUILD)/configure.cmd; then \
	  rm -f $(BUILD)/configure.cmd; \
	  $(CONFIGURE_CMD) > $(BUILD)/configure.log 2>&1 || { cat $(BUILD)/configure.log; exit 1; }; \
	  mv $(BUILD)/configure.want $(BUILD)/configure.cmd; \
	fi

build: configure
	@cmake --build $(BUILD)

run: build
	@scripts/run.sh $(BUILD)/tintwell

test: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error

# The Debian package tintwell_<version>_<arch>.deb, in the build folder.
package: build
	@cd $(BUILD) && cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(BUILD)/tintwell_*.deb

test-asan: deps
	@mkdir -p $(ASAN_BUILD)
	@cmake -S . -B $(ASAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DTINTWELL_SANITIZE=ON -DTINTWELL_BENCH=OFF -DTINTWELL_WERROR=$(WERROR) \
	  > $(ASAN_BUILD)/configure.log 2>&1 || { cat $(ASAN_BUILD)/configure.log; exit 1; }
	@cmake --build $(ASAN_BUILD)
	@cd $(ASAN_BUILD) && ctest --output-on-failure --no-tests=error

bench: build
	@scripts/bench.sh $(BUILD)

# libFuzzer targets (clang, AddressSanitizer and UBSan), each run for FUZZ_SECONDS.
fuzz:
	@scripts/install-deps.sh fuzz
	@mkdir -p $(FUZZ_BUILD)
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTINTWELL_FUZZ=ON -DTINTWELL_SANITIZE=ON -DTINTWELL_BENCH=OFF -DBUILD_TESTING=OFF \
	  -DTINTWELL_WERROR=$(WERROR) > $(FUZZ_BUILD)/configure.log 2>&1 \
	  || { cat $(FUZZ_BUILD)/configure.log; exit 1; }
	@cmake --build $(FUZZ_BUILD) --target fuzzers
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-short:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10

# The main window driven offscreen by SOAK_ACTIONS random user actions, then the memory check.
soak: configure
	@cmake --build $(BUILD) --target soak_main
	@QT_QPA_PLATFORM=offscreen $(BUILD)/soak/soak_main --actions $(SOAK_ACTIONS) --seed $(SOAK_SEED) --progress 20000
	@QT_QPA_PLATFORM=offscreen $(BUILD)/soak/soak_main --memory --seed $(SOAK_SEED)

# A scripted session under Valgrind memcheck: no memory errors, no definite leaks.
leakcheck: configure
	@scripts/install-deps.sh leak
	@cmake --build $(BUILD) --target soak_main
	@scripts/leakcheck.sh $(BUILD)

format:
	@scripts/install-deps.sh format
	@clang-format -i $(SOURCES)

# Fails, naming the places, where a tracked source differs from what clang-format makes of it.
format-check:
	@scripts/install-deps.sh format
	@clang-format --dry-run -Werror $(SOURCES)

# Every build folder: the developer's, the sanitizer and fuzz builds, and CI's (.ci/run).
clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-ci build-ci-* build*.configure.log
