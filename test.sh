#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh             Release build in build/, all tests
#   ./test.sh --sanitize  ASan+UBSan build in build-asan/, all tests
#   ./test.sh --tsan      ThreadSanitizer build of the engine in build-tsan/,
#                         the tests that run loader, command-ring and
#                         convolution-worker threads
#   ./test.sh --fuzz SECONDS
#                         clang build of the fuzzers in build-fuzz/, each run
#                         for SECONDS (tests/fuzz/run-fuzzers.sh); the normal
#                         run replays their corpora instead. FUZZ_GUI=1 also
#                         builds the GUI and plug-in libraries instrumented,
#                         for the fuzzers of GUI files, contents files and the
#                         plug-in state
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
fuzz_seconds=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=1 ;;
    --tsan) tsan=1 ;;
    --fuzz)
      fuzz_seconds="${2:-}"
      if ! [[ "$fuzz_seconds" =~ ^[0-9]+$ ]]; then echo "--fuzz needs a number of seconds" >&2; exit 2; fi
      shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

# Tests never touch the real home folders.
export TAVORIN_TEST=1

if [ -n "$fuzz_seconds" ]; then
  # Every target instrumented for coverage and the sanitizers; only the
  # harnesses link the fuzzing engine.
  fuzz_flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS=$fuzz_flags" "-DCMAKE_CXX_FLAGS=$fuzz_flags" \
    -DTAVORIN_FUZZ=ON "-DTAVORIN_BUILD_GUI=$([ "${FUZZ_GUI:-0}" = 1 ] && echo ON || echo OFF)" \
    -DTAVORIN_BUILD_BENCH=OFF
  cmake --build build-fuzz -j "$jobs" --target tavorin_fuzzers
  exec tests/fuzz/run-fuzzers.sh build-fuzz "$fuzz_seconds"
fi

if [ $tsan -eq 1 ]; then
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_SANITIZE_THREAD=ON \
    -DTAVORIN_BUILD_GUI=OFF -DTAVORIN_BUILD_BENCH=OFF
  cmake --build build-tsan -j "$jobs" --target engine_tests dsplib_tests feedback_stream_tests zamProcessor
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 \
    -R 'SampleManager|ZamRawSampleManager|CommandQueue|ResourceManager|SndFile|KeyboardZonePlayback|KeyboardZoneTuning|EngineLibrary|EngineArpeggio|EngineEffectSlots|ZamProcessor|Convolution|Partitioned|FeedbackStreamBuffer'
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
