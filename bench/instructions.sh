#!/usr/bin/env bash
# Instructions executed by each conversion job against ffmpeg doing the same job, counted by callgrind (one
# run each, every thread and program start included). Unlike times, the counts do not move with the load of
# a shared machine. Slow: a 10 s movie takes some minutes. A job that fails or makes the wrong thing stops
# the script with no figures.
# Usage: bench/instructions.sh <build folder> [movie seconds, default 10]
set -euo pipefail
here=$(dirname "$0")
. "$here/lib.sh"
bench_init "${1:-}"
command -v valgrind >/dev/null || { echo "bench needs valgrind" >&2; exit 2; }
# libhwy, which the FFmpeg libraries load in ours and ffmpeg alike, times its clock with rdtscp when it is
# loaded; valgrind's CPU claims rdtscp even where it cannot run it, and every step dies of SIGILL there. The
# counted programs get a stand-in for that one probe, whose result only libhwy's own timing code reads.
COUNT_PRELOAD="$BENCH_DIR/hwytimer.so"
${CXX:-c++} -O2 -shared -fPIC -o "$COUNT_PRELOAD" "$here/hwytimer.cpp" \
  || { echo "bench: cannot build the libhwy timer stand-in (needs a C++ compiler)" >&2; exit 2; }
seconds=${2:-10}
bench_movie "$WORK/vfsrc.mpg" "$seconds" || bench_fail "ffmpeg cannot make the test movie"
cp "$WORK/vfsrc.mpg" "$PEER/vfsrc.mpg"
probe_source "$WORK/vfsrc.mpg"

# Counts one job of ours and ffmpeg's into counts[job] as "ours peer".
declare -A counts
count_job() {  # job our-steps peer-steps
  local ours peer
  ours=$("$2" | count_steps) || bench_fail "our $1 failed under callgrind"
  peer=$("$3" | count_steps) || bench_fail "ffmpeg's $1 failed under callgrind"
  counts[$1]="$ours $peer"
}

clean_for_extract
count_job extract extract_steps peer_extract
check_frames "$WORK" our
check_frames "$PEER" "ffmpeg's"
for job in unedited edited; do
  clean_for_rebuild
  count_job "$job" "rebuild_${job}_steps" "peer_$job"
  check_movie "$WORK/output.mpg" "our $job"
  check_movie "$PEER/out.mpg" "ffmpeg's $job"
done

echo "-- ${seconds} s movie, 720x576 MPEG-2 with sound, $SRC_PICTURES frames: instructions, ours / ffmpeg; load $(cut -d' ' -f1-3 /proc/loadavg)"
for job in extract unedited edited; do
  read -r ours peer <<<"${counts[$job]}"
  printf '%-10s %8.0f M / %8.0f M = %5.2fx\n' "$job" "$(calc "$ours / 1e6")" "$(calc "$peer / 1e6")" "$(calc "$ours / $peer")"
done
