#!/usr/bin/env bash
# Runs the benchmarks against a build folder: every conversion job against ffmpeg on a 30 s and a 10 s movie
# (wall and CPU ratios, the rebuilds' PSNR-Y, peak memory, page faults, work folder size, load average), then
# the strip and undo ring, then, each on a null-sink sound server, the silence between soundloft's list
# items, the length of its recorder's takes against the time recorded, and the distance between a wave
# element's position and the sound consumed.
# BENCH_RUNS sets the interleaved runs per job (default 5). A job that fails or makes the wrong thing stops
# it with no figures.
# Usage: bench/run.sh <build folder>
set -euo pipefail
here=$(dirname "$0")
. "$here/lib.sh"
bench_init "${1:?usage: $0 <build folder>}"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for seconds in 30 10; do
  bench_conversions "$seconds" extract unedited edited
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
"$1/bench/gui/strip_bench"
"$here/../scripts/with-sound-server.sh" "$1/bench/gui/listgap_bench" "$1/app"
"$here/../scripts/with-sound-server.sh" "$1/bench/gui/recordlength_bench" "$1/app" "${BENCH_RUNS:-5}"
"$here/../scripts/with-sound-server.sh" "$1/bench/gui/position_bench" "${BENCH_RUNS:-5}"
