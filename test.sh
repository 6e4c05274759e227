#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh             Release build in build/, all tests
#   ./test.sh --sanitize  ASan+UBSan build in build-asan/, all tests
#   ./test.sh --tsan      ThreadSanitizer build in build-tsan/ of every test
#                         suite with a file labelled "tsan" (a test file that
#                         runs threads says "// ctest-labels: tsan"), and
#                         those files' tests
#   ./test.sh --fuzz SECONDS
#                         clang build of the fuzzers in build-fuzz/, each run
#                         for SECONDS (tests/fuzz/run-fuzzers.sh); the normal
#                         run replays their corpora instead. FUZZ_GUI=1 also
#                         builds the GUI and plug-in libraries instrumented,
#                         for the fuzzers of GUI files, contents files and the
#                         plug-in state
# Under CI (CI=true) all three run, the normal one first, and one fuzz
# harness is compiled with clang as the fuzz build compiles it, so that
# build cannot break unseen.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc)

# timed LABEL COMMAND...: runs COMMAND and prints one timestamped line with
# how long it took, so a CI log shows where the time of each pass went.
timed() {
  local label="$1"; shift
  local start=$SECONDS
  echo "== [$(date -u +%H:%M:%S)] $label: start"
  "$@"
  echo "== [$(date -u +%H:%M:%S)] $label: done in $((SECONDS - start)) s"
}

# The X server every GUI test shares. -noreset: without it the server resets
# whenever its last client leaves, and a test program connecting during the
# reset is refused; its toolkit then runs without a display (no screen for
# a dialog to centre on). Between two test programs nothing is connected,
# so under load this happens within a run.
run_ctest() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest "$@"
  else
    ctest "$@"
  fi
}

# The Release and ASan passes run each test program as 16 CTest tests, each a
# shard of its cases, instead of one process per case: in the ASan build a
# program's start-up costs more than most of its cases.
# TAVORIN_TEST_SHARDS=0 restores one CTest test per case.
shards="${TAVORIN_TEST_SHARDS:-16}"

run_suite() {
  local name="$1" dir="$2"; shift 2
  timed "$name: configure" cmake -S . -B "$dir" -G Ninja "-DTAVORIN_TEST_SHARDS=$shards" "$@"
  timed "$name: build" cmake --build "$dir" -j "$jobs"
  timed "$name: tests" run_ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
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

# The fuzz build in build-fuzz/: every target instrumented for coverage and
# the sanitizers, compiled with clang; only the harnesses link the fuzzing
# engine.
configure_fuzz() {
  local fuzz_flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS=$fuzz_flags" "-DCMAKE_CXX_FLAGS=$fuzz_flags" \
    -DTAVORIN_FUZZ=ON "-DTAVORIN_BUILD_GUI=$([ "${FUZZ_GUI:-0}" = 1 ] && echo ON || echo OFF)" \
    -DTAVORIN_BUILD_BENCH=OFF
}

# One harness and what it needs (the basic tools) rather than every fuzzer:
# a compile check of the fuzz build that takes about a minute.
check_fuzz_build() {
  configure_fuzz >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_xml
}

if [ -n "$fuzz_seconds" ]; then
  configure_fuzz
  cmake --build build-fuzz -j "$jobs" --target tavorin_fuzzers
  exec tests/fuzz/run-fuzzers.sh build-fuzz "$fuzz_seconds"
fi

if [ $tsan -eq 1 ]; then
  # scripts/tsan.supp: reports inside uninstrumented system libraries only.
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
  # With the GUI libraries: the plug-in's threads (mixer, process data,
  # message thread) are tested in GUI suites. Without precompiled headers:
  # through one, g++ 12's std::string false positives (-Warray-bounds)
  # surface as errors in the GUI tests compiled with the thread sanitizer.
  timed "tsan: configure" cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_SANITIZE_THREAD=ON \
    -DTAVORIN_BUILD_BENCH=OFF -DTAVORIN_PCH=OFF
  # Every suite that holds a test file labelled "tsan" (tests/CMakeLists.txt
  # collects them into this target).
  timed "tsan: build" cmake --build build-tsan -j "$jobs" --target tavorin_tsan_tests
  timed "tsan: tests" run_ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 -L tsan
  exit 0
fi

if [ $sanitize -eq 1 ]; then
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_odr_violation=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp"
  run_suite asan build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_SANITIZE=ON -DTAVORIN_BUILD_BENCH=OFF
  exit 0
fi

# Every C and C++ source is in the pinned clang-format's style
# (scripts/format.sh formats them).
timed "format check" scripts/check-format.sh

timed "release pass" run_suite release build -DCMAKE_BUILD_TYPE=Release

if [ "${CI:-}" = "true" ]; then
  timed "fuzz build check (clang, one harness)" check_fuzz_build
  timed "asan pass (ASan+UBSan build)" "$0" --sanitize
  timed "tsan pass (thread sanitizer, suites that run threads)" "$0" --tsan
  echo "== [$(date -u +%H:%M:%S)] all three passes: done in $SECONDS s"
fi
