#!/usr/bin/env bash
# Renders the program's pictures from their SVG sources in resources/src/:
#   src/light/*.svg, src/dark/*.svg  -> qss/light/*.png, qss/dark/*.png (and *@2x.png)
#   src/<theme>/loading.svg          -> qss/<theme>/loading.gif (12 turned frames)
#   src/image/*.svg                  -> image/*.png (and *@2x.png)
#   src/main.svg                     -> main.ico (16 to 256 pixels)
# The rendered files are committed, so a normal build does not need these tools
# (librsvg2-bin and imagemagick, installed by scripts/install-deps.sh).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
src="$here/resources/src"
out="$here/resources"

# Debian names ImageMagick's convert by version as well; prefer that name so a
# different "convert" earlier on PATH is not picked up.
magick="$(command -v convert-im6.q16 || command -v convert-im7 || command -v convert || true)"
for tool in rsvg-convert "$magick"; do
  if [ -z "$tool" ] || ! command -v "$tool" >/dev/null; then
    echo "render-artwork: missing ${tool:-convert}; run scripts/install-deps.sh" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

render_png() { # svg png
  local double="${2%.png}@2x.png"
  rsvg-convert --format=png --output="$2" "$1"
  # Twice the pixels for screens scaled 200 %: Qt picks NAME@2x.png there.
  rsvg-convert --format=png --zoom=2 --output="$double" "$1"
  # Drop the time stamps so re-rendering an unchanged source gives the same bytes.
  "$magick" "$2" -define png:exclude-chunks=date,time -strip "$2"
  "$magick" "$double" -define png:exclude-chunks=date,time -strip "$double"
}

render_gif() { # svg gif
  local frames=12 step=30 i list=()
  for ((i = 0; i < frames; i++)); do
    sed "s/rotate(0 /rotate($((i * step)) /" "$1" > "$work/frame.svg"
    rsvg-convert --format=png --output="$work/frame$i.png" "$work/frame.svg"
    list+=("$work/frame$i.png")
  done
  # A quarter second per frame: the program plays it at triple speed, which
  # makes one turn a second.
  "$magick" -delay 25 -loop 0 "${list[@]}" -layers Optimize "$2"
}

count=0
for theme in light dark; do
  mkdir -p "$out/qss/$theme"
  for svg in "$src/$theme"/*.svg; do
    name="$(basename "$svg" .svg)"
    if [ "$name" = loading ]; then
      render_gif "$svg" "$out/qss/$theme/loading.gif"
    else
      render_png "$svg" "$out/qss/$theme/$name.png"
    fi
    count=$((count + 1))
  done
done

mkdir -p "$out/image"
for svg in "$src/image"/*.svg; do
  render_png "$svg" "$out/image/$(basename "$svg" .svg).png"
  count=$((count + 1))
done

rsvg-convert --format=png --output="$work/main.png" "$src/main.svg"
"$magick" "$work/main.png" -define icon:auto-resize=256,48,32,24,16 "$out/main.ico"
count=$((count + 1))

echo "render-artwork: rendered $count pictures from $src"
