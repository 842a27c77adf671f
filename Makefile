# The two commands of the README:
#   make run   set up, build (Release) and play the presentation
#   make test  set up, build and run the whole test suite
# Everything else here serves those two.

JOBS    ?= $(shell nproc)
BUILD   ?= build
ARGS    ?=
PORT    ?= 8000
CTEST    = ctest --output-on-failure -j $(JOBS) --timeout 900

.PHONY: run test bootstrap release asan tsan test-release test-asan test-tsan web serve-web clean

run: release
	$(BUILD)/release/app/lumvora $(ARGS)

test: test-release test-asan test-tsan

bootstrap:
	@bash tools/bootstrap.sh

release: bootstrap
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)

test-release: release
	cd $(BUILD)/release && $(CTEST)

# Address and undefined-behaviour sanitizers over the unit tests and one
# short capture checked for leaks at exit; the long end-to-end runs stay in
# the release pass.
asan: bootstrap
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DLUMVORA_SANITIZE=address,undefined -DLUMVORA_BENCH=OFF -DLUMVORA_TOOLS=OFF
	cmake --build $(BUILD)/asan -j $(JOBS)

test-asan: asan
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1 $(CTEST) -LE 'e2e|slow'

# Thread sanitizer over the tests that start threads.
tsan: bootstrap
	cmake -S . -B $(BUILD)/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMVORA_SANITIZE=thread -DLUMVORA_BENCH=OFF -DLUMVORA_TOOLS=OFF
	cmake --build $(BUILD)/tsan -j $(JOBS)

test-tsan: tsan
	cd $(BUILD)/tsan && $(CTEST) -L threads

# The browser version in $(BUILD)/web (index.html, lumvora.js, lumvora.wasm),
# its song made by the native songgen; serve-web shows it on this machine.
web: bootstrap
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS) --target lumvora-songgen
	JOBS=$(JOBS) tools/web-build.sh $(BUILD)/web $(BUILD)/release/tools/songgen/lumvora-songgen

serve-web: web
	@echo "Open http://127.0.0.1:$(PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server --bind 127.0.0.1 --directory $(BUILD)/web $(PORT)

clean:
	rm -rf $(BUILD)
