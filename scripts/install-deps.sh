#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program needs.
# Non-interactive and idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libmediainfo-dev
  # the stand-in transcoder works with the FFmpeg libraries
  libavformat-dev libavcodec-dev libavfilter-dev libswresample-dev libavutil-dev libmp3lame-dev
  # fixtures, checks and screenshots
  ffmpeg sox lame mediainfo xvfb xauth imagemagick fonts-dejavu-core
  # Chinese and Japanese glyphs, so that captions of those languages are measured as users see them
  fonts-wqy-microhei
  # the window's place under a real window manager
  openbox xdotool wmctrl x11-utils
  # dropping root for the tests of a folder the user may not write
  util-linux
  # fuzzing
  clang libclang-rt-14-dev
  # the regional settings with a decimal comma that the start-up test runs under
  locales
)

# Locales generated beyond what the system has: the tests check that a decimal comma of the
# regional settings never reaches the numbers the program writes.
LOCALES=(de_DE.UTF-8)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -ne 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale is there when `locale -a` lists it (as de_DE.utf8 for de_DE.UTF-8).
has_locale() {
  local wanted
  wanted=$(printf '%s' "$1" | tr 'A-Z' 'a-z' | sed 's/-//g')
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/-//g' | grep -qxF "$wanted"
}

new_locales=0
for l in "${LOCALES[@]}"; do
  if ! has_locale "$l"; then
    # Uncomment the locale's line of /etc/locale.gen, or add it, and have locale-gen build it.
    if grep -qE "^#? *${l//./\\.} " /etc/locale.gen 2>/dev/null; then
      $SUDO sed -i -E "s/^# *(${l//./\\.} )/\\1/" /etc/locale.gen
    else
      echo "$l ${l#*.}" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    new_locales=1
  fi
done
if [ "$new_locales" -eq 1 ]; then
  $SUDO locale-gen
  for l in "${LOCALES[@]}"; do
    has_locale "$l" || { echo "install-deps: the locale $l could not be generated" >&2; exit 1; }
  done
fi
