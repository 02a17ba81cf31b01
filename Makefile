# The two commands of the README: `make run` and `make test`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CTEST_JOBS ?= 2

.PHONY: deps configure build run test bench package clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/src/app/rampscope

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(CTEST_JOBS)

bench: build
	$(BUILD)/bench/rampscope-bench
	$(BUILD)/bench/rampscope-video-bench $(BUILD)/bench/videos
	mkdir -p $(BUILD)/bench/captures
	$(BUILD)/bench/rampscope-capture-bench $(BUILD)/src/cli/rampscope-cli $(BUILD)/bench/captures
	$(BUILD)/bench/rampscope-screen-bench
	$(BUILD)/bench/rampscope-vision-bench --courses 200
	$(BUILD)/bench/rampscope-vision-bench --courses 20 --codec h264 --keyframe-seconds 2
	$(BUILD)/bench/rampscope-vision-bench --courses 20 --codec h264 --keyframe-seconds 10
	$(BUILD)/bench/rampscope-vision-bench --courses 20 --codec hevc --keyframe-seconds 2
	$(BUILD)/bench/rampscope-trigger-bench --jumps 100 --quiet-minutes 30 --size 640x480
	$(BUILD)/bench/rampscope-viewcheck-bench --courses 100 --first-seed 100000

# The Debian package: $(BUILD)/rampscope_<version>_<arch>.deb, for
# `apt-get install ./$(BUILD)/rampscope_*.deb`.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
