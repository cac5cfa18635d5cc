#!/usr/bin/env bash
# Movie rebuild against ffmpeg, both ways the window program rebuilds a movie at 352x288, 1150 kbit/s video
# and 224 kbit/s sound:
#   unedited: streamsplit, mpvdecode, framescale, mpvencode, streamsplit, mp2decode, mp2encode, sysmux
#             versus one ffmpeg command from the movie;
#   edited:   imgconvert (BMP to TGA) and tgaencode first instead of the first streamsplit,
#             versus one ffmpeg command from the BMP frames and the movie's sound.
# Usage: bench/rebuild.sh <build folder>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
bench_movie "$WORK/vfsrc.mpg"
cp "$WORK/vfsrc.mpg" "$PEER/vfsrc.mpg"
W=vfsrc; SIZE="352 288"; VK=1150; AK=224

# The rest of the chain after the video stream at source size exists.
common_chain() {
  local t=0 step
  for step in \
    "$WORK|'$TOOLS/mpvdecode' -b '$W.m1v' -f -o0 f%d >> debug.txt" \
    "$WORK|'$TOOLS/framescale' f%d '$W' $SIZE $VK $AK" \
    "$WORK|'$TOOLS/mpvencode' $W.txt output.m1v" \
    "$WORK|'$TOOLS/streamsplit' '$WORK/$W.mpg' 0xc0  '$W.mp2' >> debug.txt" \
    "$TOOLS|'$TOOLS/mp2decode' -A '$WORK/$W.mp2' temp.dec" \
    "$TOOLS|'$TOOLS/mp2encode' -l 2 -b $AK temp.dec output.mp2"; do
    t=$(calc "$t + $(bench_time "${step%%|*}" "${step#*|}")")
  done
  mv "$TOOLS/output.mp2" "$WORK/output.mp2"
  rm -f "$TOOLS/temp.dec"
  calc "$t + $(bench_time "$WORK" "'$TOOLS/sysmux' output.mp2 output.m1v output.mpg")"
}

clean_work() { (cd "$WORK" && rm -f ./*.[yYuUvV] ./*.m1v ./*.mp2 ./*.out ./*.txt output.mpg); }

# Unedited.
c3=$(bench_time "$WORK" "'$TOOLS/streamsplit' '$WORK/$W.mpg' 0xe0  '$W.m1v'")
rest=$(common_chain)
ours=$(calc "$c3 + $rest")
peer=$(bench_time "$PEER" "ffmpeg -v error -y -i vfsrc.mpg -s 352x288 -c:v mpeg1video -b:v ${VK}k -c:a mp2 -b:a ${AK}k -f mpeg out.mpg")
bench_ratio "rebuild unedited (goal <= 2)" "$ours" "$peer"

# Edited: frames extracted first (not timed), then rebuilt from the BMP files.
clean_work
bench_time "$WORK" "'$TOOLS/mpvdecode' -b 'vfsrc.mpg' -f -o2 f%d && '$WORK/imgconvert'  -Q -w 'f*.tga'" >/dev/null
(cd "$WORK" && rm -f ./f*.tga)
(cd "$WORK" && cp f*.bmp "$PEER/")
c1=$(bench_time "$WORK" "'$WORK/imgconvert'  -a 'f*.bmp' -o")
c2=$(bench_time "$WORK" "'$TOOLS/tgaencode' -v1 -t0 ipb.ctl 'f%d.tga' '$W.m1v'")
rest=$(common_chain)
ours=$(calc "$c1 + $c2 + $rest")
peer=$(bench_time "$PEER" "ffmpeg -v error -y -framerate 25 -i f%d.bmp -i vfsrc.mpg -map 0:v -map 1:a -s 352x288 -c:v mpeg1video -b:v ${VK}k -c:a mp2 -b:a ${AK}k -f mpeg out.mpg")
bench_ratio "rebuild edited (goal <= 3)" "$ours" "$peer"
