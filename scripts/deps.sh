#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test. Quiet and quick when all are there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 libqt6multimediawidgets6 qt6-qpa-plugins
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libmp3lame-dev libfluidsynth-dev fluid-soundfont-gm
  libturbojpeg0-dev libpulse-dev pulseaudio pulseaudio-utils
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  gstreamer1.0-pulseaudio
  libgtest-dev libgmock-dev
  xvfb xauth xdotool
  desktop-file-utils  # the install test checks the desktop entries with desktop-file-validate
  fonts-wqy-microhei  # Chinese glyphs for the Chinese language files (the default fonts have none)
  fonts-dejavu-core   # Latin and Cyrillic glyphs, also on a machine without a desktop installed
  qt6-translations-l10n  # Qt's own texts (Yes, No, Cancel in message boxes) in the chosen language
  time valgrind       # the benchmarks: wall and CPU time (GNU time), instruction counts (callgrind)
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
