# The two commands of the README, and the runs CI adds.
#   make run            set up, build the program and its content, start the game
#   make test           set up, build, run every test headless
#   make install        the game under PREFIX (/usr/local; DESTDIR honoured), as a Linux game is installed
#   make deb            the game as a Debian package in build/deb
#   make test-sanitize  the tests again under AddressSanitizer and UndefinedBehaviorSanitizer, plus short fuzz runs
#   make test-tsan      the threaded tests under ThreadSanitizer
#   make fuzz           build the libFuzzer targets (clang)
#   make bench          build and run the benchmarks
#   make levels         the fairness check: a casual and a slow scripted player on every story board (forty
#                       seeds each), a casual one on every classic board (twenty seeds each), a scripted
#                       clicker on every scene
#   make screenshots    the README's pictures (the boot, the menu, every screen of play), drawn headless

JOBS ?= $(shell nproc)
HEADLESS = SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
CMAKE_FLAGS ?=

.PHONY: all deps build run install deb test test-sanitize test-tsan fuzz fuzz-run bench levels screenshots format clean

all: build

deps:
	@tools/install-deps.sh

build/CMakeCache.txt: | deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS)

# The program and its content only: the tests and benchmarks are built by make test (and make build).
run: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target quendril content
	cd build/game && ./quendril

# The program, its packages, desktop entry, icon, metadata and manual page under PREFIX (DESTDIR before it,
# for a staged install); the folders are Debian's games policy's and the freedesktop ones.
PREFIX ?= /usr/local
install: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target quendril content dist
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# The same as a Debian package, build/deb/quendril_<version>_amd64.deb, for apt-get install ./<file>.
deb: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target quendril content dist
	cd build && cpack -G DEB

test: build
	cd build && $(HEADLESS) ctest --output-on-failure -j $(JOBS) --timeout 600

build-asan/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUENDRIL_BENCH=OFF \
	    -DQUENDRIL_FUZZ=ON -DQUENDRIL_SANITIZE=address,undefined $(CMAKE_FLAGS)

test-sanitize: deps build-asan/CMakeCache.txt
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(HEADLESS) ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS) --timeout 900
	$(MAKE) fuzz-run FUZZ_BUILD=build-asan

build-tsan/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DQUENDRIL_BENCH=OFF \
	    -DQUENDRIL_SANITIZE=thread $(CMAKE_FLAGS)

test-tsan: deps build-tsan/CMakeCache.txt
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && $(HEADLESS) TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest --output-on-failure -j $(JOBS) --timeout 900 -L threads

fuzz: deps build-asan/CMakeCache.txt
	cmake --build build-asan -j $(JOBS)

# Each fuzz target runs for FUZZ_SECONDS on a corpus the tests seed, with the dictionary <name>.dict beside
# its source when there is one. The tests named *FuzzSeeds* write <name>_seeds beside their room's fuzz
# program; they run first, so `make fuzz fuzz-run` has its seeds without a whole test run. The targets run
# side by side, each writing its own log, which is shown whole when it fails and by its last lines when not:
# one after another they took a quarter of an hour of CI.
FUZZ_BUILD ?= build-asan
FUZZ_SECONDS ?= 60
fuzz-run:
	@cd $(FUZZ_BUILD) && $(HEADLESS) ctest -R FuzzSeeds --no-tests=ignore --output-on-failure -Q
	@runs=""; for f in $$(find $(FUZZ_BUILD) -name '*_fuzz' -type f -executable); do \
	    name=$$(basename $$f); corpus=$(FUZZ_BUILD)/fuzz-corpus/$$name; mkdir -p $$corpus; \
	    seeds=$$(dirname $$f)/$${name}_seeds; [ -d $$seeds ] || seeds=""; \
	    dict=$(CURDIR)/$$(dirname $${f#$(FUZZ_BUILD)/})/$$name.dict; [ -f $$dict ] && dict="-dict=$$dict" || dict=""; \
	    echo "fuzzing $$name for $(FUZZ_SECONDS) s"; \
	    $(HEADLESS) ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp \
	        $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$dict $$corpus $$seeds \
	        > $$corpus.log 2>&1 & runs="$$runs $$!:$$name"; \
	done; failed=0; for run in $$runs; do \
	    name=$${run#*:}; log=$(FUZZ_BUILD)/fuzz-corpus/$$name.log; \
	    if wait $${run%%:*}; then echo "$$name:"; tail -n 4 $$log; \
	    else failed=1; echo "$$name FAILED:"; cat $$log; fi; \
	done; exit $$failed

# Every story board, scene and classic board is played by the scripted players, LEVELS_JOBS at once: one for
# each core, whatever JOBS the build keeps to. Every table is played whole before a failing board fails it.
LEVELS_JOBS ?= $(shell nproc)
levels: build
	cd build/levels-fair && $(HEADLESS) LEVELS_JOBS=$(LEVELS_JOBS) ./levels_fair

bench: build
	@for b in build/bench/*_bench; do [ -x $$b ] && $(HEADLESS) $$b; done; true

screenshots: build
	tools/screenshots.sh build docs/screenshots

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan
