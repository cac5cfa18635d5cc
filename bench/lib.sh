# Shared parts of the conversion benchmarks: the test movie, a private copy of the application folder, timing.
# Sourced by extract.sh and rebuild.sh; expects $1 = build folder.

bench_init() {
  local build=${1:?usage: $0 <build folder>}
  APP_SRC=$(cd "$build/app" && pwd) || { echo "no application folder in $build" >&2; exit 2; }
  BENCH_DIR=$(mktemp -d /tmp/convkit-bench.XXXXXX)
  trap 'rm -rf "$BENCH_DIR"' EXIT
  APP="$BENCH_DIR/app"
  mkdir -p "$APP"
  cp -r "$APP_SRC/convkit" "$APP_SRC/tmp" "$APP/"
  TOOLS="$APP/convkit"
  WORK="$APP/tmp"
  PEER="$BENCH_DIR/peer"
  mkdir -p "$PEER"
}

# A 30 s 720x576 25 fps MPEG-2 program stream with stereo sound, detailed enough to keep the coders busy.
bench_movie() {
  local out=$1
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x576:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -filter_complex "[0:v]noise=alls=12:allf=t[v];[1:a]aformat=channel_layouts=stereo[a]" -map "[v]" -map "[a]" \
    -t 30 -c:v mpeg2video -b:v 6000k -maxrate 8000k -bufsize 1835k -c:a mp2 -b:a 224k -f vob "$out"
}

# Runs a command line through the shell in a folder, as the window program does; prints and returns seconds.
bench_time() {
  local dir=$1 cmd=$2 start end
  start=$(date +%s.%N)
  (cd "$dir" && /bin/sh -c "$cmd") >>"$BENCH_DIR/tools.log" || { echo "failed: $cmd" >&2; exit 1; }
  end=$(date +%s.%N)
  calc "$end - $start"
}

calc() { awk "BEGIN { print $1 }"; }

bench_ratio() {  # label ours peer
  printf '%-28s ours %7.2f s   ffmpeg %7.2f s   ratio %5.2f\n' "$1" "$2" "$3" "$(calc "$2 / $3")"
}
