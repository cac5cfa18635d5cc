#!/usr/bin/env bash
# Movie rebuild against ffmpeg, both ways the window program rebuilds a movie (see lib.sh for the steps):
#   unedited: streamsplit, mpvdecode, framescale, mpvencode, streamsplit, mp2decode, mp2encode, sysmux
#             versus one ffmpeg command from the movie;
#   edited:   imgconvert (BMP to TGA) and tgaencode first instead of the first streamsplit,
#             versus one ffmpeg command from the BMP frames and the movie's sound.
# Both movies' PSNR-Y against the source scaled bicubic to the output size is printed beside the speed.
# Usage: bench/rebuild.sh <build folder> [movie seconds]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
bench_conversions "${2:-30}" unedited edited
