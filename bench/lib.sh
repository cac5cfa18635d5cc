# Shared parts of the conversion benchmarks: test movies, a private copy of the application folder, and
# measured runs. Sourced by extract.sh, rebuild.sh and run.sh.
#
# A job is a list of steps "folder|command line", run one after the other through /bin/sh -c in that folder,
# as the window program runs its tools. bench_job measures the whole list with GNU time: wall and CPU
# seconds and page faults are summed over the steps, peak memory is the largest of any step.

bench_init() {
  local build=${1:?usage: $0 <build folder>}
  APP_SRC=$(cd "$build/app" && pwd) || { echo "no application folder in $build" >&2; exit 2; }
  command -v /usr/bin/time >/dev/null || { echo "bench needs GNU time (/usr/bin/time)" >&2; exit 2; }
  BENCH_DIR=$(mktemp -d /tmp/convkit-bench.XXXXXX)
  trap 'rm -rf "$BENCH_DIR"' EXIT
  APP="$BENCH_DIR/app"
  mkdir -p "$APP"
  cp -r "$APP_SRC/convkit" "$APP_SRC/tmp" "$APP/"
  TOOLS="$APP/convkit"
  WORK="$APP/tmp"
  PEER="$BENCH_DIR/peer"
  mkdir -p "$PEER"
  RUNS=${BENCH_RUNS:-5}
}

# A 720x576 25 fps MPEG-2 program stream with stereo sound, detailed enough to keep the coders busy.
bench_movie() {  # output seconds
  local out=$1 seconds=${2:-30}
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x576:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -filter_complex "[0:v]noise=alls=12:allf=t[v];[1:a]aformat=channel_layouts=stereo[a]" -map "[v]" -map "[a]" \
    -t "$seconds" -c:v mpeg2video -b:v 6000k -maxrate 8000k -bufsize 1835k -c:a mp2 -b:a 224k -f vob "$out"
}

calc() { awk "BEGIN { print $1 }"; }

loadavg() { cut -d' ' -f1 /proc/loadavg; }

# Runs the steps given as arguments; prints "wall cpu peakKiB faults". Fails the benchmark when a step fails.
bench_job() {
  local step dir cmd m wall=0 cpu=0 peak=0 faults=0
  for step in "$@"; do
    dir=${step%%|*} cmd=${step#*|}
    if ! (cd "$dir" && /usr/bin/time -f '%e %U %S %M %R %F' -o "$BENCH_DIR/time.out" /bin/sh -c "$cmd") \
      >>"$BENCH_DIR/tools.log" 2>&1; then
      echo "failed: $cmd (see the log below)" >&2
      tail -n 20 "$BENCH_DIR/tools.log" >&2
      exit 1
    fi
    m=$(tail -n 1 "$BENCH_DIR/time.out")
    read -r wall cpu peak faults < <(echo "$m" | awk -v w="$wall" -v c="$cpu" -v p="$peak" -v f="$faults" \
      '{ print w + $1, c + $2 + $3, ($4 > p ? $4 : p), f + $5 + $6 }')
  done
  echo "$wall $cpu $peak $faults"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Figures of one job, ours against ffmpeg's, from files holding one "wall cpu peak faults load" line per run.
bench_report() {  # label ours-file peer-file
  local label=$1 ours=$2 peer=$3 col
  declare -A o p
  for col in 1 2 3 4 5; do
    o[$col]=$(awk -v c=$col '{ print $c }' "$ours" | median)
    p[$col]=$(awk -v c=$col '{ print $c }' "$peer" | median)
  done
  printf '%-26s wall %6.2f / %6.2f s = %5.2fx   cpu %6.2f / %6.2f s = %5.2fx   peak %4d / %4d MiB   faults %7d / %7d   load %s\n' \
    "$label" "${o[1]}" "${p[1]}" "$(calc "${o[1]} / ${p[1]}")" "${o[2]}" "${p[2]}" "$(calc "${o[2]} / ${p[2]}")" \
    "$(calc "int(${o[3]} / 1024)")" "$(calc "int(${p[3]} / 1024)")" "${o[4]}" "${p[4]}" "${o[5]}"
}

# Appends one measured run of a job to a figures file, with the load average at its start.
bench_record() {  # file steps...
  local file=$1 load
  shift
  load=$(loadavg)
  echo "$(bench_job "$@") $load" >>"$file"
}

folder_mib() { du -sm "$1" | cut -f1; }

# The jobs, with the window program's command lines and current folders. The rebuild is made at 352x288,
# 1150 kbit/s video and 224 kbit/s sound; the peer is one ffmpeg command doing the same job.
W=vfsrc
SIZE="352 288"
VK=1150
AK=224

extract_steps() {
  echo "$WORK|'$TOOLS/mpvdecode' -b 'vfsrc.mpg' -f -o2 f%d "
  echo "$WORK|'$WORK/imgconvert'  -Q -w 'f*.tga'"
}
# Everything after the video stream at source size exists, the audio moves included.
rebuild_tail_steps() {
  echo "$WORK|'$TOOLS/mpvdecode' -b '$W.m1v' -f -o0 f%d >> debug.txt"
  echo "$WORK|'$TOOLS/framescale' f%d '$W' $SIZE $VK $AK"
  echo "$WORK|'$TOOLS/mpvencode' $W.txt output.m1v"
  echo "$WORK|'$TOOLS/streamsplit' '$WORK/$W.mpg' 0xc0  '$W.mp2' >> debug.txt"
  echo "$TOOLS|'$TOOLS/mp2decode' -A '$WORK/$W.mp2' temp.dec"
  echo "$TOOLS|'$TOOLS/mp2encode' -l 2 -b $AK temp.dec output.mp2 && mv output.mp2 '$WORK/output.mp2' && rm -f temp.dec"
  echo "$WORK|'$TOOLS/sysmux' output.mp2 output.m1v output.mpg"
}
rebuild_unedited_steps() {
  echo "$WORK|'$TOOLS/streamsplit' '$WORK/$W.mpg' 0xe0  '$W.m1v'"
  rebuild_tail_steps
}
rebuild_edited_steps() {
  echo "$WORK|'$WORK/imgconvert'  -a 'f*.bmp' -o"
  echo "$WORK|'$TOOLS/tgaencode' -v1 -t0 ipb.ctl 'f%d.tga' '$W.m1v'"
  rebuild_tail_steps
}
peer_extract() { echo "$PEER|ffmpeg -v error -y -i vfsrc.mpg f%d.bmp"; }
peer_unedited() {
  echo "$PEER|ffmpeg -v error -y -i vfsrc.mpg -s 352x288 -c:v mpeg1video -b:v ${VK}k -c:a mp2 -b:a ${AK}k -f mpeg out.mpg"
}
peer_edited() {
  echo "$PEER|ffmpeg -v error -y -framerate 25 -i f%d.bmp -i vfsrc.mpg -map 0:v -map 1:a -s 352x288 -c:v mpeg1video -b:v ${VK}k -c:a mp2 -b:a ${AK}k -f mpeg out.mpg"
}

# What the window program deletes before an extraction (the frame store and every work file) and before a
# rebuild; the bench's movie copy stays.
clean_for_extract() {
  (cd "$WORK" && rm -f ./*.bmp ./*.tga ./*.m1v ./*.txt ./*.[yYuUvV] ./*.mp2 ./*.out ./output.mpg ./*.dec ./*.part \
    frames.inf debug.txt)
  (cd "$TOOLS" && rm -f temp.dec output.mp2 ./*.part)
  (cd "$PEER" && rm -f ./*.bmp out.mpg)
}
clean_for_rebuild() {
  (cd "$WORK" && rm -f ./*.[yYuUvV] ./*.m1v ./*.mp2 ./*.out ./*.dec ./*.txt output.mpg)
  rm -f "$PEER/out.mpg"
}

# Runs a list of steps (one a line on stdin) as one measured job appended to a figures file.
record_steps() {  # file
  local steps=()
  mapfile -t steps
  bench_record "$1" "${steps[@]}"
}

# Interleaves RUNS runs of ours and ffmpeg's for the chosen jobs ("extract", "unedited", "edited") on a movie
# of the given length and prints one line of medians a job. An extraction always precedes the rebuilds of a
# run, as in the window program; the edited rebuild reads the BMP frames it left (ffmpeg reads its own).
bench_conversions() {  # seconds jobs...
  local seconds=$1 run job
  shift
  local jobs=" $* "
  rm -f "$WORK/vfsrc.mpg"
  bench_movie "$WORK/vfsrc.mpg" "$seconds"
  cp "$WORK/vfsrc.mpg" "$PEER/vfsrc.mpg"
  local figs="$BENCH_DIR/figs-$seconds"
  rm -rf "$figs" && mkdir -p "$figs"
  for ((run = 1; run <= RUNS; run++)); do
    clean_for_extract
    if [[ $jobs == *" extract "* ]]; then
      extract_steps | record_steps "$figs/extract.ours"
      peer_extract | record_steps "$figs/extract.peer"
    else
      extract_steps | record_steps /dev/null
      peer_extract | record_steps /dev/null
    fi
    for job in unedited edited; do
      [[ $jobs == *" $job "* ]] || continue
      clean_for_rebuild
      rebuild_${job}_steps | record_steps "$figs/$job.ours"
      peer_$job | record_steps "$figs/$job.peer"
    done
  done
  echo "-- ${seconds} s movie, 720x576 MPEG-2 with sound, $(ls "$WORK" | grep -ci '^f[0-9]*\.bmp$') frames; medians of $RUNS interleaved runs (ours / ffmpeg)"
  for job in extract unedited edited; do
    [[ -f $figs/$job.ours ]] && bench_report "$job" "$figs/$job.ours" "$figs/$job.peer"
  done
  echo "work folder after extract + rebuild: $(folder_mib "$WORK") MiB (ffmpeg's frames: $(folder_mib "$PEER") MiB with its movie copy)"
}

# Instructions one job executes (every step, every thread, program loading included), counted by callgrind:
# a figure that does not depend on what else the machine runs. Steps as for bench_job.
count_instructions() {  # steps...
  local step dir cmd
  rm -f "$BENCH_DIR"/cg.*
  for step in "$@"; do
    dir=${step%%|*} cmd=${step#*|}
    if ! (cd "$dir" && valgrind -q --tool=callgrind --trace-children=yes \
      --callgrind-out-file="$BENCH_DIR/cg.%p" /bin/sh -c "$cmd") >>"$BENCH_DIR/tools.log" 2>&1; then
      echo "failed: $cmd (see the log below)" >&2
      tail -n 20 "$BENCH_DIR/tools.log" >&2
      exit 1
    fi
  done
  cat "$BENCH_DIR"/cg.* | awk '/^summary:/ { s += $2 } END { printf "%.0f\n", s }'
}

count_steps() {  # prints the instructions of the steps given one a line on stdin
  local steps=()
  mapfile -t steps
  count_instructions "${steps[@]}"
}
