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
  command -v ffprobe >/dev/null || { echo "bench needs ffprobe" >&2; exit 2; }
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

# A 720x576 25 fps MPEG-2 program stream with stereo sound, busy enough to show what a coder loses: its first
# half a test pattern under temporal noise, its second half a zoom into fine detail over smooth gradients.
bench_movie() {  # output seconds
  local out=$1 seconds=${2:-30}
  local half
  half=$(calc "$seconds / 2")
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x576:rate=25" -f lavfi -i "gradients=size=720x576:rate=25:speed=0.02" \
    -f lavfi -i "testsrc2=size=1440x1152:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -filter_complex "[0:v]noise=alls=12:allf=t,trim=duration=$half,format=yuv420p,setsar=1[n];
      [2:v]zoompan=z='min(1+on*0.01,6)':d=1:s=720x576:fps=25:x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2',format=yuv420p[z];
      [1:v]format=yuv420p[g];[g][z]blend=all_mode=average,trim=duration=$half,setpts=PTS-STARTPTS,setsar=1[d];
      [n][d]concat=n=2:v=1:a=0[v];[3:a]aformat=channel_layouts=stereo[a]" -map "[v]" -map "[a]" \
    -t "$seconds" -c:v mpeg2video -b:v 6000k -maxrate 8000k -bufsize 1835k -c:a mp2 -b:a 224k -f vob "$out"
}

calc() { awk "BEGIN { print $1 }"; }

loadavg() { cut -d' ' -f1 /proc/loadavg; }

# Runs the steps given as arguments; prints "wall cpu peakKiB faults", or fails with nothing on stdout when a
# step fails. It runs inside a command substitution, where an exit would end only the subshell: callers test
# its status.
bench_job() {
  local step dir cmd m wall=0 cpu=0 peak=0 faults=0
  for step in "$@"; do
    dir=${step%%|*} cmd=${step#*|}
    if ! (cd "$dir" && /usr/bin/time -f '%e %U %S %M %R %F' -o "$BENCH_DIR/time.out" /bin/sh -c "$cmd") \
      >>"$BENCH_DIR/tools.log" 2>&1; then
      echo "failed: $cmd (see the log below)" >&2
      tail -n 20 "$BENCH_DIR/tools.log" >&2
      return 1
    fi
    m=$(tail -n 1 "$BENCH_DIR/time.out")
    read -r wall cpu peak faults < <(echo "$m" | awk -v w="$wall" -v c="$cpu" -v p="$peak" -v f="$faults" \
      '{ print w + $1, c + $2 + $3, ($4 > p ? $4 : p), f + $5 + $6 }')
  done
  echo "$wall $cpu $peak $faults"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Figures of one job, ours against ffmpeg's, from files holding one "wall cpu peak faults load" line per run,
# and for a rebuild a file holding the PSNR-Y of both movies.
bench_report() {  # label ours-file peer-file [psnr-file]
  local label=$1 ours=$2 peer=$3 psnr=${4:-} col quality=""
  declare -A o p
  awk 'NF != 5 { exit 1 } { for (i = 1; i <= 5; i++) if ($i !~ /^[0-9.]+$/) exit 1 }' "$ours" "$peer" \
    || bench_fail "$label: a run left no figures"
  for col in 1 2 3 4 5; do
    o[$col]=$(awk -v c=$col '{ print $c }' "$ours" | median)
    p[$col]=$(awk -v c=$col '{ print $c }' "$peer" | median)
  done
  [[ -n $psnr && -f $psnr ]] && quality=$(awk '{ printf "   psnr-y %5.2f / %5.2f dB", $1, $2 }' "$psnr")
  printf '%-26s wall %6.2f / %6.2f s = %5.2fx%s   cpu %6.2f / %6.2f s = %5.2fx   peak %4d / %4d MiB   faults %7.0f / %7.0f   load %s\n' \
    "$label" "${o[1]}" "${p[1]}" "$(calc "${o[1]} / ${p[1]}")" "$quality" "${o[2]}" "${p[2]}" "$(calc "${o[2]} / ${p[2]}")" \
    "$(calc "int(${o[3]} / 1024)")" "$(calc "int(${p[3]} / 1024)")" "${o[4]}" "${p[4]}" "${o[5]}"
}

# Appends one measured run of a job to a figures file, with the load average at its start.
bench_record() {  # file steps...
  local file=$1 load m
  shift
  load=$(loadavg)
  m=$(bench_job "$@") || return 1
  echo "$m $load" >>"$file"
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

# Stops the benchmark: a figure of a job that failed, or made the wrong thing, would mean nothing.
bench_fail() {
  echo "bench: $*; no figures" >&2
  exit 1
}

# What the source movie holds, for judging every job's output: SRC_PICTURES, SRC_RATE (frames per second
# as a fraction) and SRC_LENGTH (seconds of pictures).
probe_source() {  # movie
  local line
  line=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames,avg_frame_rate \
    -of csv=p=0 "$1") || bench_fail "ffprobe cannot read the source movie $1"
  IFS=, read -r SRC_RATE SRC_PICTURES <<<"$line"
  [[ $SRC_PICTURES =~ ^[0-9]+$ && $SRC_PICTURES -gt 0 ]] || bench_fail "the source movie $1 has no pictures"
  SRC_LENGTH=$(calc "$SRC_PICTURES / ($SRC_RATE)")
}

# The frames an extraction left: as many BMP pictures as the source has.
check_frames() {  # folder who
  local n
  n=$(find "$1" -maxdepth 1 -name 'f[0-9]*.bmp' | wc -l)
  ((n == SRC_PICTURES)) || bench_fail "$2 extraction left $n frames of the source's $SRC_PICTURES"
}

# A rebuilt movie decodes to the source's picture count at its frame rate, so it lasts as long; its sound
# lasts as long as the pictures, give or take a tenth of a second.
check_movie() {  # movie who
  local line rate pictures sound
  [[ -s $1 ]] || bench_fail "$2 rebuild left no movie"
  line=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=avg_frame_rate,nb_read_frames \
    -of csv=p=0 "$1") || bench_fail "$2 rebuild: ffprobe cannot read its movie"
  IFS=, read -r rate pictures <<<"$line"
  [[ $pictures =~ ^[0-9]+$ ]] || bench_fail "$2 rebuild: its movie has no video"
  ((pictures == SRC_PICTURES)) || bench_fail "$2 rebuild: its movie decodes to $pictures pictures, the source to $SRC_PICTURES"
  [[ $(calc "($rate) == ($SRC_RATE)") == 1 ]] || bench_fail "$2 rebuild: its movie runs at $rate frames per second, the source at $SRC_RATE"
  sound=$(ffmpeg -v error -i "$1" -map 0:a:0 -f s16le -ac 1 -ar 48000 - | wc -c) \
    || bench_fail "$2 rebuild: its sound does not decode"
  [[ $(calc "((d = $sound / 96000 - $SRC_LENGTH) < 0.1 && d > -0.1)") == 1 ]] \
    || bench_fail "$2 rebuild: its sound lasts $(calc "$sound / 96000") s, its pictures $SRC_LENGTH s"
}

# PSNR of a rebuilt movie's luma against the source scaled bicubic to the output size, in dB.
psnr_y() {  # movie source
  local out y
  out=$(ffmpeg -hide_banner -nostats -i "$1" -i "$2" -lavfi \
    "[0:v]setpts=PTS-STARTPTS[o];[1:v]scale=${SIZE/ /:}:flags=bicubic,setpts=PTS-STARTPTS[r];[o][r]psnr" \
    -f null - 2>&1) || bench_fail "psnr of $1: ffmpeg failed"
  y=$(grep -o 'PSNR y:[0-9.]*' <<<"$out" | tail -n 1 | cut -d: -f2)
  [[ $y =~ ^[0-9]+\.?[0-9]*$ ]] || bench_fail "psnr of $1: no luma figure"
  echo "$y"
}

# Interleaves RUNS runs of ours and ffmpeg's for the chosen jobs ("extract", "unedited", "edited") on a movie
# of the given length and prints one line of medians a job. An extraction always precedes the rebuilds of a
# run, as in the window program; the edited rebuild reads the BMP frames it left (ffmpeg reads its own). Every
# run's outputs are checked; the picture quality of both rebuilds is measured on the last run's movies.
bench_conversions() {  # seconds jobs...
  local seconds=$1 run job quality_ours quality_peer
  shift
  local jobs=" $* "
  rm -f "$WORK/vfsrc.mpg"
  bench_movie "$WORK/vfsrc.mpg" "$seconds" || bench_fail "ffmpeg cannot make the test movie"
  cp "$WORK/vfsrc.mpg" "$PEER/vfsrc.mpg"
  probe_source "$WORK/vfsrc.mpg"
  local figs="$BENCH_DIR/figs-$seconds"
  rm -rf "$figs" && mkdir -p "$figs"
  for ((run = 1; run <= RUNS; run++)); do
    clean_for_extract
    if [[ $jobs == *" extract "* ]]; then
      extract_steps | record_steps "$figs/extract.ours" || bench_fail "our extraction failed"
      peer_extract | record_steps "$figs/extract.peer" || bench_fail "ffmpeg's extraction failed"
    else
      extract_steps | record_steps /dev/null || bench_fail "our extraction failed"
      peer_extract | record_steps /dev/null || bench_fail "ffmpeg's extraction failed"
    fi
    check_frames "$WORK" our
    check_frames "$PEER" "ffmpeg's"
    for job in unedited edited; do
      [[ $jobs == *" $job "* ]] || continue
      clean_for_rebuild
      rebuild_${job}_steps | record_steps "$figs/$job.ours" || bench_fail "our $job rebuild failed"
      peer_$job | record_steps "$figs/$job.peer" || bench_fail "ffmpeg's $job rebuild failed"
      check_movie "$WORK/output.mpg" "our $job"
      check_movie "$PEER/out.mpg" "ffmpeg's $job"
      if ((run == RUNS)); then
        # psnr_y runs in a subshell: its failure must end this shell too
        quality_ours=$(psnr_y "$WORK/output.mpg" "$WORK/vfsrc.mpg") || exit 1
        quality_peer=$(psnr_y "$PEER/out.mpg" "$PEER/vfsrc.mpg") || exit 1
        echo "$quality_ours $quality_peer" >"$figs/$job.psnr"
      fi
    done
  done
  echo "-- ${seconds} s movie, 720x576 MPEG-2 with sound, $SRC_PICTURES frames; medians of $RUNS interleaved runs (ours / ffmpeg)"
  for job in extract unedited edited; do
    [[ -f $figs/$job.ours ]] && bench_report "$job" "$figs/$job.ours" "$figs/$job.peer" "$figs/$job.psnr"
  done
  echo "work folder after extract + rebuild: $(folder_mib "$WORK") MiB (ffmpeg's frames: $(folder_mib "$PEER") MiB with its movie copy)"
}

# Instructions one job executes (every step, every thread, program loading included), counted by callgrind:
# a figure that does not depend on what else the machine runs. Steps as for bench_job; prints the count, or
# fails with nothing on stdout.
count_instructions() {  # steps...
  local step dir cmd status sum
  rm -f "$BENCH_DIR"/cg.*
  for step in "$@"; do
    dir=${step%%|*} cmd=${step#*|}
    status=0
    (cd "$dir" && LD_PRELOAD="$COUNT_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}" valgrind -q --tool=callgrind \
      --trace-children=yes --callgrind-out-file="$BENCH_DIR/cg.%p" /bin/sh -c "$cmd") >>"$BENCH_DIR/tools.log" 2>&1 \
      || status=$?
    if ((status == 128 + 4)); then
      echo "failed: $cmd died of SIGILL under valgrind: an instruction this valgrind cannot run on this CPU" >&2
      tail -n 20 "$BENCH_DIR/tools.log" >&2
      return 1
    elif ((status != 0)); then
      echo "failed: $cmd (see the log below)" >&2
      tail -n 20 "$BENCH_DIR/tools.log" >&2
      return 1
    fi
  done
  sum=$(cat "$BENCH_DIR"/cg.* 2>/dev/null | awk '/^summary:/ { s += $2 } END { printf "%.0f\n", s }')
  ((sum > 0)) || { echo "failed: callgrind counted no instructions" >&2; return 1; }
  echo "$sum"
}

count_steps() {  # prints the instructions of the steps given one a line on stdin
  local steps=()
  mapfile -t steps
  count_instructions "${steps[@]}"
}
