#!/usr/bin/env bash
# Builds Tavorin, installs the plug-in for the current user (the bundle in
# ~/.vst3, a link to its binary in ~/.lxvst for VST2 hosts) and plays a short
# demo phrase through the installed copy into demo.wav.
#   ./run.sh
# Non-interactive and idempotent: a second run rebuilds what changed, replaces
# the installed bundle and rewrites demo.wav.
set -euo pipefail
cd "$(dirname "$0")"
repo=$(pwd)

./scripts/install-deps.sh

echo "== Building (Release, build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target Tavorin tavorin_testhost

bundle="build/Tavorin.vst3"
host="build/tools/testhost/tavorin-testhost"
[ -d "$bundle" ] || { echo "run.sh: the build did not produce $bundle" >&2; exit 1; }
[ -x "$host" ] || { echo "run.sh: the build did not produce $host" >&2; exit 1; }

# Install: copy beside the target first, then swap it in with renames, so a
# host scanning the folder never sees a half-copied bundle.
vst3_dir="${HOME:?HOME is not set}/.vst3"
installed="$vst3_dir/Tavorin.vst3"
echo "== Installing to $installed"
mkdir -p "$vst3_dir"
staging=$(mktemp -d "$vst3_dir/.Tavorin.vst3.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cp -a "$bundle" "$staging/Tavorin.vst3"
if [ -e "$installed" ] || [ -L "$installed" ]; then
  mv -T "$installed" "$staging/previous"
fi
mv -T "$staging/Tavorin.vst3" "$installed"

# VST2 hosts scan ~/.lxvst for binaries: a link there to the installed
# bundle's binary, through which the plug-in finds its bundle (a copy could
# not). Swapped in by rename, like the bundle.
vst2_dir="$HOME/.lxvst"
vst2_entry="$vst2_dir/Tavorin.so"
echo "== Linking the VST2 entry $vst2_entry"
mkdir -p "$vst2_dir"
ln -sfn "$installed/Contents/x86_64-linux/Tavorin.so" "$vst2_dir/.Tavorin.so.new"
mv -Tf "$vst2_dir/.Tavorin.so.new" "$vst2_entry"

echo "== Playing the demo phrase through the installed plug-in"
phrase="60:0.0:0.4:100,64:0.4:0.4:100,67:0.8:0.4:100,72:1.2:0.8:110"
phrase+=",60:2.0:1.2:90,64:2.0:1.2:90,67:2.0:1.2:90,72:2.0:1.2:90"
# The host lists the plug-in's thousands of parameters only when asked
# (--parameters); the report below is what a musician wants to know.
report=$("$host" render "$installed" --notes "$phrase" --rate 48000 --block 512 --out "$repo/demo.wav")

# A short report: the bundle, the render's length, each channel's peak and
# RMS in dBFS, the WAV written.
echo "$report" | awk -v bundle="$installed" -v wav="$repo/demo.wav" '
  function db(x) { return x > 0 ? sprintf("%6.1f dBFS", 20 * log(x) / log(10)) : "  -inf dBFS" }
  $1 == "plugin" { version = $0; sub(/.* version "/, "", version); sub(/".*/, "", version) }
  $1 == "render" { seconds = $3; rate = $5 }
  $1 == "channel" { line[++n] = sprintf("  channel %d   peak %s   rms %s", $2, db($4 + 0), db($6 + 0)) }
  END {
    printf "  bundle      %s (version %s)\n", bundle, version
    printf "  length      %.2f s at %d Hz\n", seconds, rate
    for (i = 1; i <= n; i++) print line[i]
    printf "  wav         %s\n", wav
  }'

is_loud() { awk '$1 == "channel" && $4 + 0 > 0 { loud = 1 } END { exit loud ? 0 : 1 }'; }
if ! echo "$report" | is_loud; then
  echo "run.sh: the installed plug-in rendered silence into $repo/demo.wav" >&2
  exit 1
fi
