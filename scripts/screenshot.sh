#!/usr/bin/env bash
# Starts a program of the application folder in a virtual X display, optionally runs a click script
# against it, and saves a screenshot.
#   scripts/screenshot.sh <program> <out.png> [setup-script] [actions-script]
# The program runs from a fresh copy of build/app (or from APP when set), so the built folder stays clean.
# setup-script runs before the program starts (APP is the application folder); actions-script runs
# once its window is up, with DISPLAY set (xdotool is available). Only processes started here are stopped.
set -euo pipefail

program=$1
out=$2
setup=${3:-}
actions=${4:-}
root=$(cd "$(dirname "$0")/.." && pwd)
copy=""
if [ -z "${APP:-}" ]; then
  copy=$(mktemp -d /tmp/orvane-app.XXXXXX)
  cp -a "$root/build/app/." "$copy/"
  APP=$copy
fi
export APP
# Xvfb picks a free display number itself and writes it to the given descriptor.
displayfile=$(mktemp /tmp/orvane-display.XXXXXX)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=":$(tr -d '[:space:]' < "$displayfile")"
rm -f "$displayfile"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$copy" ] && rm -rf "$copy"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

[ -n "$setup" ] && bash "$setup"
"$APP/$program" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
[ -n "$actions" ] && bash "$actions"
sleep 0.5
ffmpeg -loglevel error -y -f x11grab -video_size 1280x900 -i "$display" -frames:v 1 "$out"
echo "screenshot: $out"
