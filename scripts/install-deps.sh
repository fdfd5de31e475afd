#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, on
# Debian 12 or 13.
# Idempotent: does nothing when every package is already installed.
set -euo pipefail

# Debian 12 (bookworm) and 13 (trixie): the names below are in both.

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-svg-dev libgl-dev  # make test: Qt 6
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev  # make sanitize: Qt 5.15
  libavformat-dev libavcodec-dev libavdevice-dev libavutil-dev libswscale-dev
  libudev-dev libasound2-dev libxcb1-dev  # libxcb: the start check for a reachable display
  desktop-file-utils dpkg-dev file  # the menu entry check and the Debian package (CPack scans with file)
  librsvg2-bin imagemagick  # make artwork: renders resources/src
  xvfb xdotool  # trying the window by hand under xvfb-run; the Wayland test: Weston on Xvfb, its pointer driven by xdotool
  fonts-noto-cjk
  qemu-system-x86 busybox-static cpio kmod v4l-utils udev  # the kernel rig (v4l2-ctl: the profile guest; udevadm: the upgrade guest; systemd-udevd: the preview guest's PipeWire)
  xz-utils  # the kernel rig: Debian 13 ships its kernel modules xz-compressed
  clang libclang-rt-dev  # make fuzz: clang with libFuzzer and its sanitizer runtimes
  llvm  # llvm-symbolizer: file and line in sanitizer and fuzzer reports
  libarchive-dev  # reading upgrade packages
  libturbojpeg0-dev libpipewire-0.3-dev  # the preview: decoding at the shown size, cameras shared through PipeWire
  pipewire pipewire-bin wireplumber gstreamer1.0-pipewire gstreamer1.0-tools dbus-daemon  # the preview's PipeWire tests
  weston qt6-wayland qtwayland5  # the window on a Wayland compositor (Weston)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root (or install them with apt-get) and try again" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
