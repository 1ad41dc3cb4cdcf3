# Brivo: `make run` starts the program, `make test` runs every test. Both install what is missing.
BUILD ?= build
JOBS ?= $(shell nproc)
HOME_DIR ?= $(CURDIR)/.home
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifeq ($(CI),true)
CMAKE_FLAGS += -DBRIVO_WERROR=ON
endif

.PHONY: all deps build test run bench reliability package help format clean sanitize sanitize-build fuzz

all: build

deps:
	@bash scripts/deps.sh   # apt-get install of the Debian packages that are missing

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBRIVO_BUILD_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	@uri=$$(bash scripts/test-postgres.sh) && \
	cd $(BUILD) && BRIVO_TEST_PGURI="$$uri" BRIVO_REQUIRE_PG=1 \
	ctest --output-on-failure -j $(JOBS)

# The reliability figures at length (ROUNDS times the short run of make test), with their table; a
# scenario may take longer than QtTest's five minutes a function.
ROUNDS ?= 20
reliability: build
	@uri=$$(bash scripts/test-postgres.sh) && \
	cd $(BUILD) && BRIVO_TEST_PGURI="$$uri" BRIVO_REQUIRE_PG=1 BRIVO_RELIABILITY_ROUNDS=$(ROUNDS) \
	QTEST_FUNCTION_TIMEOUT=14400000 ctest -L reliability --output-on-failure --verbose

run: build
	@mkdir -p "$(HOME_DIR)"
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  if [ ! -f "$(HOME_DIR)/INFOBASE.sqlite" ]; then $(BUILD)/src/brivo-cli --home "$(HOME_DIR)" demo || exit 1; fi; \
	  $(BUILD)/src/brivo --home "$(HOME_DIR)"; \
	else \
	  bash scripts/headless-run.sh "$(BUILD)" "$(HOME_DIR)"; fi

# Benchmarks build in a folder of their own (Release, no tests), so the test build keeps its type.
BENCH_BUILD ?= $(if $(filter command line,$(origin BUILD)),$(BUILD),build-bench)
BENCH_ARGS ?=
bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DBRIVO_BUILD_BENCH=ON -DBRIVO_BUILD_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@uri=$$(bash scripts/test-postgres.sh) && BRIVO_TEST_PGURI="$$uri" $(BENCH_BUILD)/bench/brivo-bench $(BENCH_ARGS)

# The tests again, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of
# their own (Debug at -O1, so Q_ASSERT is on too), with the libFuzzer targets; a finding aborts its test.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" \
  -DBRIVO_SANITIZE=ON -DBRIVO_BUILD_FUZZ=ON -DBRIVO_BUILD_TESTS=ON $(filter -DBRIVO_WERROR=ON,$(CMAKE_FLAGS))
sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) $(SANITIZE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

sanitize: sanitize-build
	@uri=$$(bash scripts/test-postgres.sh) && \
	cd $(SANITIZE_BUILD) && BRIVO_TEST_PGURI="$$uri" BRIVO_REQUIRE_PG=1 \
	ctest --output-on-failure -j $(JOBS)

# Each fuzz target FUZZ_SECONDS long from its corpus in tests/fuzz/corpus/<name>. New inputs go to
# $(SANITIZE_BUILD)/fuzz/<name> (fold them in with -merge=1), a failing one to $(SANITIZE_BUILD)/fuzz/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = cli_syntax day_text dbf
fuzz: sanitize-build
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(SANITIZE_BUILD)/fuzz/$$t && \
	  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=abort_on_error=1:halt_on_error=1:print_stacktrace=1 \
	  $(SANITIZE_BUILD)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(SANITIZE_BUILD)/fuzz/ $(SANITIZE_BUILD)/fuzz/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

package: build
	cmake --build $(BUILD) --target package   # $(BUILD)/brivo_<version>_amd64.deb

help: build   # the help page's pictures, drawn from the real forms into resources/help/img
	QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=Europe/Rome $(BUILD)/help_pictures resources/help/img

format:
	cmake --build $(BUILD) --target format

clean:
	rm -rf $(BUILD) build-bench $(SANITIZE_BUILD)
