# The two commands a new user needs: `make play` and `make test`.
CORES := $(shell nproc 2>/dev/null || echo 2)
# A player's build takes every core; the test and benchmark builds at most 4, as they
# share the machine with what else runs there. JOBS=N sets both.
PLAY_JOBS := $(or $(JOBS),$(CORES))
JOBS ?= $(CORES)
ifeq ($(shell test $(JOBS) -gt 4 && echo big),big)
JOBS := 4
endif

.PHONY: deps play test test-asan bench build release web serve report soak clean

deps:
	@bash scripts/deps.sh

build: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The game alone (the `play` build preset): no tests, no benchmarks.
play: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset play -j $(PLAY_JOBS)
	@./build/release/hayloft $(ARGS) || [ $$? -eq 3 ]  # 3: no display, already said in one line

test: build
	@JOBS=$(JOBS) bash scripts/web.sh --if-available
	@ctest --preset debug -j $(JOBS)

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# The browser build in build/web (index.html and its companions).
web: deps
	@JOBS=$(JOBS) bash scripts/web.sh

# Serves build/web to this machine and to phones on the same network.
PORT ?= 8000
serve: web
	@echo "serve: http://localhost:$(PORT)/ (from a phone: this machine's address, port $(PORT)); Ctrl-C stops"
	@cd build/web && python3 -m http.server $(PORT)

bench: release
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b; done

# Who plays a report's or a soak's run: the autoplay bot where this build has one, else a
# scripted wander (a soak's default; the report's below).
DRIVER = $$(./build/release/hayloft --help | grep -q -- '--bot' && echo --bot || echo "$(1)")

# The pacing report of a headless run from an empty save: build/report/index.html.
REPORT_SECONDS ?= 1200
REPORT_WALK := --walk 0,-1,1,2;-1,0,3,3;0,1,6,3
report: release
	@rm -rf build/report && mkdir -p build/report
	@./build/release/hayloft --headless $(call DRIVER,$(REPORT_WALK)) \
		--save build/report/save --seconds $(REPORT_SECONDS) --report build/report/index.html
	@echo "report: build/report/index.html"

# Ten hours of game time headless, a level per game hour; fails when memory grows over
# 1 % after the first hour or the money's books do not balance. Not part of `make test`.
SOAK_SECONDS ?= 36000
soak: release
	@rm -rf build/soak && mkdir -p build/soak
	@./build/release/hayloft $(call DRIVER,) --save build/soak/save --soak $(SOAK_SECONDS)

clean:
	rm -rf build
