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
# The CPU time its processes used is given beside: unlike the wall time it
# hardly depends on what else the machine runs.
timed() {
  local label="$1"; shift
  local start=$SECONDS before
  cpu_seconds; before=$cpu_now
  echo "== [$(date -u +%H:%M:%S)] $label: start"
  local rc=0
  "$@" || rc=$?
  cpu_seconds
  if [ $rc -ne 0 ]; then
    echo "== [$(date -u +%H:%M:%S)] $label: FAILED (exit status $rc) after $((SECONDS - start)) s"
    return $rc
  fi
  echo "== [$(date -u +%H:%M:%S)] $label: done in $((SECONDS - start)) s (CPU $((cpu_now - before)) s)"
}

# cpu_seconds: sets cpu_now to the user and system time of this shell's
# finished children, in whole seconds. (The builtin reports this shell's
# children only when it runs in this shell: not in a command substitution,
# which is a subshell of its own.)
cpu_seconds() {
  local file
  file=$(mktemp)
  times > "$file"
  cpu_now=$(awk 'END {
    total = 0
    for (i = 1; i <= NF; i++) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
    printf "%d", total }' "$file")
  rm -f "$file"
}

# Every scratch folder of a pass goes into one folder of its own, removed
# once the pass ends, whatever its tests left (a program that crashed keeps
# its own scratch folder): a run leaves nothing behind in TMPDIR. The name
# is short: a socket's path inside it must fit in 107 characters.
# Each test cleans up after itself: a test program names what its cases
# left in its own scratch folder and fails; what is left in the pass's
# folder (a crashed program's folder, a script's scratch file) is named here
# and fails the pass. Other processes using the system's temporary folder
# never show in it.
run_ctest() {
  local scratch rc=0 left
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/tvt-XXXXXX")
  TMPDIR="$scratch" run_ctest_in_display "$@" || rc=$?
  left=$(find "$scratch" -mindepth 1 -maxdepth 2 -printf '%P\n' | sort)
  rm -rf "$scratch"
  if [ -n "$left" ]; then
    echo "== the tests left in their temporary folder:"
    sed 's/^/    /' <<< "$left"
    [ $rc -ne 0 ] || rc=1
  fi
  [ $rc -eq 0 ] || ctest_digest "$@"
  return $rc
}

# ctest_digest CTEST-ARGUMENTS...: after a failed run, a few lines per failed
# test saying why, from the run's log: the case that was running when it
# ended, failed cases, waits that never ended, fatal signals and sanitizer
# summaries. The end of a CI log is often all that is read; the full output
# of each failed test stands above.
ctest_digest() {
  local dir=. log
  while [ $# -gt 0 ]; do
    if [ "$1" = --test-dir ] && [ $# -gt 1 ]; then dir="$2"; shift; fi
    shift
  done
  log="$dir/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  echo "== why they failed (from $log):"
  awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $3; running = ""; n = 0; next }
    /^\[ RUN      \] / { running = $4; next }
    /^\[  FAILED  \] [A-Za-z]/ || /^\[ LEFT     \] / || /\[ HUNG     \]/ || /\[ X LOST   \]/ || /^\*\*\* fatal signal/ ||
      /the most one case may/ || /^SUMMARY: / || /ERROR: [A-Za-z]+Sanitizer/ || /runtime error:/ {
      if (n < 2) { why[name] = why[name] "    " substr($0, 1, 220) "\n"; n++ }
      next
    }
    /^Test Passed\./ { delete why[name]; name = ""; next }
    /^Test (Failed|Timeout)|^Test .*\.$/ {
      if (name != "" && !(name in shown)) {
        shown[name] = 1
        printf "  %s: %s%s\n%s", name, $0, (running != "" ? " (last case started: " running ")" : ""), why[name]
      }
      next
    }
  ' "$log" | head -24
}

# The X server every GUI test shares. -noreset: without it the server resets
# whenever its last client leaves, and a test program connecting during the
# reset is refused; its toolkit then runs without a display (no screen for
# a dialog to centre on). Between two test programs nothing is connected,
# so under load this happens within a run.
# A settings manager (xsettingsd) announces the desktop theme on it: the
# toolkit asks for the theme whenever it starts, in every test that starts
# it, and on a display without one it forks and runs gsettings instead.
# Forking a sanitizer build's test program copies its large address space's
# page tables: in the ASan pass that cost more CPU time than some suites'
# cases themselves.
# The manager ends with its server; it is not stopped before: a client
# leaving just as the server is told to end can make it miss the signal.
run_ctest_in_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c \
      'xsettingsd -c "$0" > /dev/null 2>&1 & exec ctest "$@"' \
      "$PWD/scripts/xsettingsd.conf" "$@"
  else
    ctest "$@"
  fi
}

# The Release and ASan passes run each test program as 16 CTest tests, each a
# shard of its cases, instead of one process per case: in the ASan build a
# program's start-up costs more than most of its cases.
# TAVORIN_TEST_SHARDS=0 restores one CTest test per case.
shards="${TAVORIN_TEST_SHARDS:-16}"

# Each pass in three steps. The release pass builds build/, the asan pass
# build-asan/ and the tsan pass (the race-checked one) build-tsan/.
configure_pass() {
  case "$1" in
    release) cmake -S . -B build -G Ninja "-DTAVORIN_TEST_SHARDS=$shards" -DCMAKE_BUILD_TYPE=Release ;;
    asan) cmake -S . -B build-asan -G Ninja "-DTAVORIN_TEST_SHARDS=$shards" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAVORIN_SANITIZE=ON -DTAVORIN_BUILD_BENCH=OFF ;;
    # With the GUI libraries: the plug-in's threads (mixer, process data,
    # message thread) are tested in GUI suites. Without precompiled headers:
    # through one, g++ 12's std::string false positives (-Warray-bounds)
    # surface as errors in the GUI tests compiled with the thread sanitizer.
    tsan) cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_SANITIZE_THREAD=ON \
      -DTAVORIN_BUILD_BENCH=OFF -DTAVORIN_PCH=OFF ;;
  esac
}

build_pass() {
  case "$1" in
    release) cmake --build build -j "$jobs" ;;
    asan) cmake --build build-asan -j "$jobs" ;;
    # Every suite that holds a test file labelled "tsan" (tests/CMakeLists.txt
    # collects them into this target).
    # It runs beside the ASan pass's tests: a compile job per 3 GiB of
    # memory at most, for the same reason as sanitizer_jobs.
    tsan) cmake --build build-tsan -j "$(memory_bound_jobs 3072)" --target tavorin_tsan_tests ;;
  esac
}

# CTest's parallel level in a sanitizer pass: a test per core, but no more
# than one per 1.5 GiB of the machine's memory. A sanitizer build's GUI test
# program holds over a gigabyte, and the next pass's build runs beside it:
# on many cores with little memory the machine would spend its time paging
# the programs' code in and out instead of running them.
sanitizer_jobs() {
  memory_bound_jobs 1536
}

# memory_bound_jobs MIB: $jobs, but no more than one per MIB MiB of the
# machine's memory (and at least one).
memory_bound_jobs() {
  local kib by_memory
  kib=$(awk '/^MemTotal:/ { print $2 }' /proc/meminfo)
  by_memory=$((kib / ($1 * 1024)))
  [ "$by_memory" -ge 1 ] || by_memory=1
  echo $((jobs < by_memory ? jobs : by_memory))
}

test_pass() {
  case "$1" in
    release) run_ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 ;;
    asan)
      ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_odr_violation=0" \
      UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp" \
        run_ctest --test-dir build-asan --output-on-failure -j "$(sanitizer_jobs)" --timeout 600 ;;
    # scripts/tsan.supp: reports inside uninstrumented system libraries only.
    tsan)
      TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
        run_ctest --test-dir build-tsan --output-on-failure -j "$(sanitizer_jobs)" --timeout 600 -L tsan ;;
  esac
}

run_pass() {
  timed "$1: configure" configure_pass "$1"
  timed "$1: build" build_pass "$1"
  timed "$1: tests" test_pass "$1"
}

sanitize=0
tsan=0
fuzz_seconds=""
background_logs=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=1 ;;
    --tsan) tsan=1 ;;
    # Internal, under CI: the builds that run beside the tests (below).
    --background-builds) background_logs="${2:-}"; shift ;;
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

# --background-builds DIR: the asan and tsan builds, then the fuzz build
# check, one after the other; each step leaves STEP.log and, when it ends,
# STEP.rc ("ok" or "failed") in DIR.
if [ -n "$background_logs" ]; then
  for step in asan tsan fuzz; do
    if [ "$step" = fuzz ]; then
      timed "fuzz build check (clang, one harness)" check_fuzz_build > "$background_logs/$step.log" 2>&1 || true
    elif timed "$step: configure" configure_pass "$step" > "$background_logs/$step.log" 2>&1; then
      timed "$step: build" build_pass "$step" >> "$background_logs/$step.log" 2>&1 || true
    fi
    if grep -q "FAILED (exit status" "$background_logs/$step.log"; then
      echo failed > "$background_logs/$step.rc"
      exit 1
    fi
    echo ok > "$background_logs/$step.rc"
  done
  exit 0
fi

if [ $tsan -eq 1 ]; then
  run_pass tsan
  exit 0
fi

if [ $sanitize -eq 1 ]; then
  run_pass asan
  exit 0
fi

# Every C and C++ source is in the pinned clang-format's style
# (scripts/format.sh formats them).
timed "format check" scripts/check-format.sh

if [ "${CI:-}" != "true" ]; then
  timed "release pass" run_pass release
  exit 0
fi

# Under CI the sanitizer builds run while the tests of the pass before do,
# at the lowest CPU priority: the tests keep the processors they need and
# the compilers take the time the tests spend waiting (on timers, the X
# server, child processes). Each pass's tests start once its own build is
# done; a failed build or test stops the run and the builds with it.
timed "release: configure" configure_pass release
timed "release: build" build_pass release

logs=$(mktemp -d)
setsid nice -n 19 bash "$0" --background-builds "$logs" > "$logs/background.out" 2>&1 &
builder=$!
trap 'kill -- -"$builder" 2>/dev/null || true; rm -rf "$logs"' EXIT

# await STEP: waits for a background step, shows its log, and stops the run
# if it failed.
await() {
  while [ ! -e "$logs/$1.rc" ]; do
    if ! kill -0 "$builder" 2>/dev/null && [ ! -e "$logs/$1.rc" ]; then
      cat "$logs/$1.log" "$logs/background.out" 2>/dev/null || true
      echo "== the background builds stopped before $1 was done" >&2
      exit 1
    fi
    sleep 2
  done
  cat "$logs/$1.log"
  if [ "$(cat "$logs/$1.rc")" != ok ]; then
    echo "== $1 failed" >&2
    exit 1
  fi
}

timed "release: tests" test_pass release
await asan
timed "asan: tests" test_pass asan
await tsan
timed "tsan: tests" test_pass tsan
await fuzz
echo "== [$(date -u +%H:%M:%S)] all three passes: done in $SECONDS s"
