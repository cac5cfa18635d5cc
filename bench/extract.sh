#!/usr/bin/env bash
# Frame extraction against ffmpeg: mpvdecode (to TGA) + imgconvert (to BMP), run with the window program's
# command lines in the work folder, versus `ffmpeg -i vfsrc.mpg f%d.bmp` on the same movie.
# Usage: bench/extract.sh <build folder>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
bench_movie "$WORK/vfsrc.mpg"
cp "$WORK/vfsrc.mpg" "$PEER/vfsrc.mpg"

e2=$(bench_time "$WORK" "'$TOOLS/mpvdecode' -b 'vfsrc.mpg' -f -o2 f%d")
e3=$(bench_time "$WORK" "'$WORK/imgconvert'  -Q -w 'f*.tga'")
peer=$(bench_time "$PEER" "ffmpeg -v error -i vfsrc.mpg f%d.bmp")
ours=$(calc "$e2 + $e3")
frames=$(ls "$WORK" | grep -ci '^f[0-9]*\.bmp$')
peerFrames=$(ls "$PEER" | grep -ci '^f[0-9]*\.bmp$')
echo "extraction: $frames frames (ffmpeg $peerFrames); mpvdecode $(printf %.2f "$e2") s, imgconvert $(printf %.2f "$e3") s"
bench_ratio "extract (goal <= 1.5)" "$ours" "$peer"
