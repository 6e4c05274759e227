#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh             Release build in build/, all tests
#   ./test.sh --sanitize  ASan+UBSan build in build-asan/, all tests
#   ./test.sh --tsan      ThreadSanitizer build of the engine in build-tsan/,
#                         the tests that run loader, command-ring and
#                         convolution-worker threads
# Under CI (CI=true) all three run, the normal one first.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)

run_suite() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  local ctest_args=(--test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600)
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest "${ctest_args[@]}"
  else
    ctest "${ctest_args[@]}"
  fi
}

sanitize=0
tsan=0
for a in "$@"; do
  case "$a" in
    --sanitize) sanitize=1 ;;
    --tsan) tsan=1 ;;
    *) echo "unknown option: $a" >&2; exit 2 ;;
  esac
done

# Tests never touch the real home folders.
export TAVORIN_TEST=1

if [ $tsan -eq 1 ]; then
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_SANITIZE_THREAD=ON \
    -DTAVORIN_BUILD_GUI=OFF -DTAVORIN_BUILD_BENCH=OFF
  cmake --build build-tsan -j "$jobs" --target engine_tests dsplib_tests zamProcessor
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 \
    -R 'SampleManager|ZamRawSampleManager|CommandQueue|ResourceManager|SndFile|KeyboardZonePlayback|KeyboardZoneTuning|EngineLibrary|EngineArpeggio|EngineEffectSlots|ZamProcessor|Convolution|Partitioned'
  exit 0
fi

if [ $sanitize -eq 1 ]; then
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_odr_violation=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_SANITIZE=ON -DTAVORIN_BUILD_BENCH=OFF
  exit 0
fi

run_suite build -DCMAKE_BUILD_TYPE=Release

if [ "${CI:-}" = "true" ]; then
  echo "== Sanitizer build (ASan+UBSan)"
  "$0" --sanitize
  echo "== Thread sanitizer build (engine threads)"
  "$0" --tsan
fi
