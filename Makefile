# Front door: `make run` and `make test` install what they need, build and go.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
FUZZ_DIR := build/fuzz
# make fuzz: seconds each target runs, and which targets (one after another).
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?= header load check validate export

.PHONY: all deps release run test package bench fuzz clean

all: release

deps:
	@bash tools/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DVARNO_TESTS=OFF >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@bash tools/run.sh $(RELEASE_DIR)

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVARNO_SANITIZE=ON -DVARNO_TESTS=ON >/dev/null
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The Debian package of the release build: build/release/varno_<version>_amd64.deb.
package: release
	cd $(RELEASE_DIR) && cpack

bench: release
	@bash bench/run.sh $(RELEASE_DIR)

fuzz:
	@bash tools/install-deps.sh fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DVARNO_FUZZ=ON -DVARNO_TESTS=OFF \
	  -DVARNO_GUI=OFF >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	bash tools/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build
