# Two commands do all set-up on a fresh Debian 12 machine (as root):
#   make run    builds and starts oria-sim, the program on simulated video bars
#   make test   builds and runs the whole test suite headless
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps configure build run test bench screenshots rig artwork clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/bin/oria-sim

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The live preview against FFmpeg's bare decode of a 1080p MJPEG clip.
bench: configure
	cmake --build $(BUILD) --target preview_bench -j$(JOBS)
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/preview_bench

# Boots a QEMU guest and runs the Linux camera layer against the kernel's
# uvcvideo driver, with the simulated bar behind a USB gadget (tests/rig).
rig: configure
	cmake --build $(BUILD) --target rig -j$(JOBS)

# Re-renders the committed pictures in resources/ from their SVG sources.
artwork: deps
	bash scripts/render-artwork.sh

# Renders the main window in light and dark, English and Chinese, to docs/.
screenshots: configure
	cmake --build $(BUILD) --target render_screenshots -j$(JOBS)
	QT_QPA_PLATFORM=offscreen $(BUILD)/tests/render_screenshots docs

clean:
	rm -rf $(BUILD)
