# Front door: `make run` and `make test` install what they need, build and go.
# The builds themselves (folders and options) are the presets of CMakePresets.json.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz
# make fuzz: seconds each target runs, and which targets (one after another).
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?= header load check validate export

.PHONY: all deps release run test package bench fuzz clean

all: release

deps:
	@bash tools/install-deps.sh

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

run: release
	@bash tools/run.sh $(RELEASE_DIR)

test: deps
	cmake --preset test >/dev/null
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

# The Debian package of the release build: build/release/varno_<version>_amd64.deb.
package: release
	cd $(RELEASE_DIR) && cpack

bench: release
	@bash bench/run.sh $(RELEASE_DIR)

fuzz:
	@bash tools/install-deps.sh fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	bash tools/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build
