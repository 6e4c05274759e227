#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent: when
# everything is present it only checks and returns; otherwise it refreshes the
# package lists once and installs what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache binutils lld file
  # toolkit and plug-in interfaces
  juce-modules-source fst-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxtst-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxext-dev libxcomposite-dev libasound2-dev
  libgl-dev libglu1-mesa-dev mesa-common-dev libgl1-mesa-dri
  # libraries
  libboost-dev libboost-serialization-dev libboost-filesystem-dev libboost-system-dev
  libpoco-dev zlib1g-dev librapidxml-dev libutfcpp-dev
  libresample1-dev librubberband-dev libsndfile1-dev libsqlite3-dev
  libusb-1.0-0-dev libhunspell-dev hunspell-en-us libfftw3-dev
  # the spell checker's command-line twin and the YAML reader of the export tests
  hunspell python3-yaml
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev libxdamage-dev
  xvfb xauth x11-apps xdotool imagemagick unzip zip libxml2-utils sqlite3 sndfile-programs
  # the test X servers' settings manager (test.sh)
  xsettingsd
  # the MIDI output tests' own sequencer port and its listener
  alsa-utils
  # a real DAW for the session save-and-reopen test (headless, dummy backend)
  ardour
  # the include-layer check (tests/architecture/)
  python3
  # the one formatter of the sources (scripts/format.sh, scripts/check-format.sh)
  clang-format-14
  # the coverage report of the product's own runs (scripts/coverage.sh)
  gcovr
  # coverage-guided fuzzing (./test.sh --fuzz)
  clang libclang-rt-14-dev
  # the engine benchmark's side-by-side yardstick only, never linked into the product
  fluidsynth fluid-soundfont-gm libfluidsynth-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
