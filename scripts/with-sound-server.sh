#!/usr/bin/env bash
# Runs a command beside a private PulseAudio server with a null sink whose monitor is the default source,
# so that what a test plays comes back as captured input. Stops only the server it started.
set -euo pipefail

runtime=$(mktemp -d /tmp/orvane-pulse.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export PULSE_RUNTIME_PATH="$runtime/pulse"
server_pid=""

cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

if command -v pulseaudio >/dev/null; then
  # --system=no with root needs an explicit allowance; the server runs as whoever runs the tests.
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
    --load="module-null-sink sink_name=nullsink" --load="module-native-protocol-unix" \
    >"$runtime/pulse.log" 2>&1 || echo "sound server: failed to start (see tests that need it)" >&2
  for _ in $(seq 50); do
    [ -f "$runtime/pulse/pid" ] && break
    sleep 0.1
  done
  if [ -f "$runtime/pulse/pid" ]; then
    server_pid=$(cat "$runtime/pulse/pid")
    pactl load-module module-remap-source source_name=loopin master=nullsink.monitor >/dev/null
    pactl set-default-source loopin
    pactl set-default-sink nullsink
  fi
fi

"$@"
