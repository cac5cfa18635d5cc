#!/usr/bin/env bash
# Instructions executed by each conversion job against ffmpeg doing the same job, counted by callgrind (one
# run each, every thread and program start included). Unlike times, the counts do not move with the load of
# a shared machine. Slow: a 10 s movie takes some minutes.
# Usage: bench/instructions.sh <build folder> [movie seconds, default 10]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
command -v valgrind >/dev/null || { echo "bench needs valgrind" >&2; exit 2; }
seconds=${2:-10}
bench_movie "$WORK/vfsrc.mpg" "$seconds"
cp "$WORK/vfsrc.mpg" "$PEER/vfsrc.mpg"
echo "-- ${seconds} s movie, 720x576 MPEG-2 with sound: instructions, ours / ffmpeg"
report() {  # job ours peer
  printf '%-10s %8.0f M / %8.0f M = %5.2fx\n' "$1" "$(calc "$2 / 1e6")" "$(calc "$3 / 1e6")" "$(calc "$2 / $3")"
}
clean_for_extract
report extract "$(extract_steps | count_steps)" "$(peer_extract | count_steps)"
for job in unedited edited; do
  clean_for_rebuild
  report "$job" "$(rebuild_${job}_steps | count_steps)" "$(peer_$job | count_steps)"
done
