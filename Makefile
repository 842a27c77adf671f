# The two commands of the README:
#   make run   set up, build (Release) and play the presentation
#   make test  set up, build and run the whole test suite
# and around them: make install [PREFIX=...], make deb.

JOBS    ?= $(shell nproc)
BUILD   ?= build
ARGS    ?=
PORT    ?= 8000
PREFIX  ?= /usr/local
RELEASE  = $(BUILD)/release
CTEST    = ctest --output-on-failure -j $(JOBS) --timeout 900

# A build's pipe through sed must still fail when the build does.
SHELL       := /bin/bash
.SHELLFLAGS := -o pipefail -c

.PHONY: run test bootstrap release install deb asan tsan test-release test-asan test-tsan web serve-web clean

# Only what lumvora needs, with the per-target "Built target" lines left out
# so that an up-to-date tree prints nothing.
run: bootstrap $(RELEASE)/CMakeCache.txt
	@cmake --build $(RELEASE) --target lumvora -j $(JOBS) -- --no-print-directory | sed -E '/^\[ *[0-9]+%\] Built target /d'
	@$(RELEASE)/app/lumvora $(ARGS)

test: test-release test-asan test-tsan

bootstrap:
	@bash tools/bootstrap.sh

# Configured once, in one line; later builds re-run CMake themselves when a
# CMakeLists.txt changes.
$(RELEASE)/CMakeCache.txt:
	@echo "Configuring $(RELEASE) (log: $(RELEASE)/configure.log)"
	@mkdir -p $(RELEASE)
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >$(RELEASE)/configure.log 2>&1 || \
	  { cat $(RELEASE)/configure.log; rm -f $@; exit 1; }

release: bootstrap $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS)

test-release: release
	cd $(RELEASE) && $(CTEST)

install: release
	cmake --install $(RELEASE) --prefix $(PREFIX)

# The Debian package, its library dependencies found by dpkg-shlibdeps.
deb: release
	cd $(RELEASE) && cpack -G DEB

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
