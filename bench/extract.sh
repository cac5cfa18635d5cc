#!/usr/bin/env bash
# Frame extraction against ffmpeg: mpvdecode (to TGA) + imgconvert (to BMP) with the window program's command
# lines in the work folder, versus `ffmpeg -i vfsrc.mpg f%d.bmp` on the same movie, interleaved.
# Usage: bench/extract.sh <build folder> [movie seconds]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
bench_conversions "${2:-30}" extract
