# Two commands do all set-up on a fresh Debian 12 or 13 machine (as root):
#   make run    builds and starts oria-sim, the program on simulated video bars
#   make test   builds and runs the whole test suite headless
#   make sanitize, make fuzz: the suite under the sanitizers, the fuzz targets
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
# `make test` builds with Qt 6, `make sanitize` with Qt 5.15, so that the two
# cover both; QT=5 or QT=6 chooses for any target.
QT ?=
SANITIZE_QT ?= 5
# Further arguments to ctest, e.g. CTEST_ARGS="-E kernel_rig".
CTEST_ARGS ?=
# How long `make fuzz` runs each target, in seconds.
FUZZ_SECONDS ?= 180

.PHONY: deps configure build run test install package bench sanitize fuzz screenshots rig artwork clean check-debian13

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DORIA_QT_MAJOR=$(QT)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/bin/oria-sim

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) $(CTEST_ARGS)

# Installs under CMAKE_INSTALL_PREFIX (/usr/local unless configured).
install: build
	cmake --install $(BUILD)

# The Debian package velquarin-oria_VERSION_ARCH.deb in $(BUILD); install it
# with `apt install ./$(BUILD)/velquarin-oria_*.deb`.
package: build
	cd $(BUILD) && cpack -G DEB

# The live preview against FFmpeg's bare decode of a 1080p MJPEG clip; the
# package check against hostile packages.
bench: configure
	cmake --build $(BUILD) --target preview_bench package_bench -j$(JOBS)
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/preview_bench
	$(BUILD)/bin/package_bench

# The whole suite (the kernel rig aside) built with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder; any report fails its test.
# -O1 keeps the build quick and the reports' stacks readable.
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DORIA_SANITIZE=ON \
	  -DORIA_QT_MAJOR=$(or $(QT),$(SANITIZE_QT))
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j$(JOBS) $(CTEST_ARGS)

# Builds the fuzz targets with clang and libFuzzer and runs each for
# FUZZ_SECONDS; `make fuzz FUZZ_TARGETS=fuzz_log_line` runs only some.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORIA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target oria_fuzz_targets -j$(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_TARGETS)

# Boots QEMU guests and runs the Linux camera layer and the live preview
# against the kernel's uvcvideo driver, and the upgrade against usb-storage,
# with the simulated bar behind a USB gadget (tests/rig).
rig: configure
	cmake --build $(BUILD) --target rig -j$(JOBS)

# Re-renders the committed pictures in resources/ from their SVG sources.
artwork: deps
	bash scripts/render-artwork.sh

# Renders the main window in light and dark, English and Chinese, to docs/,
# the Simulator in Chinese, and the window on a screen scaled 200 %.
screenshots: configure
	cmake --build $(BUILD) --target render_screenshots -j$(JOBS)
	QT_QPA_PLATFORM=offscreen $(BUILD)/tests/render_screenshots docs
	QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 $(BUILD)/tests/render_screenshots docs scale2

# Builds a minimal Debian 13 in ORIA_TRIXIE_DIR (/var/tmp/oria-trixie) with
# debootstrap, runs the two set-up commands and `make test` there (the kernel
# rig aside), then installs the package it builds (as root; long).
check-debian13:
	JOBS=$(JOBS) bash scripts/check-debian13.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
