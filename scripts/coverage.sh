#!/usr/bin/env bash
# Coverage of what a host or a musician does with the product: builds the
# bundle, the test host and the programs that drive them with gcov counters
# in build-coverage/, runs only those programs (test host renders and state
# round trips, the VST3 and VST2 hosts over the bundle's binary, the editor
# under real pointer and key events, the Ardour sessions where Ardour is
# installed; never the unit tests) and writes a gcovr report of our own
# sources to build-coverage/coverage/:
#   summary.txt         lines, functions and branches run, per file
#   functions.txt       every function of our sources, "file:line count name"
#   never-run.txt       the functions that never ran, by file
#   index.html          the same, browsable, with the lines that ran marked
#
# Usage: scripts/coverage.sh [-j N] [--no-build] [--no-ardour] [-- GTEST_FILTER]
#   -j N         parallel compile jobs and test processes (default 3)
#   --no-build   report on the counters of the last build (keeps them; runs again)
#   --report     only write the report from the counters already there
#   --no-ardour  leave the Ardour sessions out (they take minutes)
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="$ROOT/build-coverage"
OUT="$BUILD/coverage"
JOBS=3
DO_BUILD=1
DO_RUN=1
ARDOUR=1
while [ $# -gt 0 ]; do
  case "$1" in
    -j) JOBS="$2"; shift 2 ;;
    -j*) JOBS="${1#-j}"; shift ;;
    --no-build) DO_BUILD=0; shift ;;
    --report) DO_BUILD=0; DO_RUN=0; shift ;;
    --no-ardour) ARDOUR=0; shift ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "coverage.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

command -v gcovr >/dev/null || { echo "coverage.sh: gcovr is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

# The programs a host or a musician's session runs, and what they load.
TARGETS=(Tavorin zamProcessor tavorin_testhost tavorin_exit_probe integration_tests plugin_check_tests
  plugin_process_tests zam_input_tests)

if [ "$DO_BUILD" = 1 ]; then
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_COVERAGE=ON \
      -DTAVORIN_PCH=OFF -DTAVORIN_BUILD_BENCH=OFF -DTAVORIN_TEST_SHARDS=0
  fi
  cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"
fi

if [ "$DO_RUN" = 1 ]; then
  # Counters from an earlier run would mix into this one.
  find "$BUILD" -name '*.gcda' -delete
  export TAVORIN_TEST=1
  mkdir -p "$OUT"
  # One X server for the run, with the settings manager the tests expect
  # (see test.sh); the real-pointer tests start servers of their own.
  under_x() {
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c \
      'xsettingsd -c "$0" > /dev/null 2>&1 & exec "$@"' "$ROOT/scripts/xsettingsd.conf" "$@"
  }
  exclude="^$"
  if [ "$ARDOUR" = 0 ] || ! command -v ardour7-lua >/dev/null; then
    exclude="ArdourSession"
  fi
  # The hosts over the bundle, case by case (a failing case still counts
  # what it ran), beside the editor under the real pointer.
  under_x ctest --test-dir "$BUILD/tests/integration" -j "$JOBS" --timeout 900 -E "$exclude" \
    >"$OUT/hosts.log" 2>&1 &
  hosts=$!
  # The real-input cases in shards, each its own process: a case that hangs
  # ends its process, which then writes no counters; the other shards keep
  # theirs.
  SHARDS=4
  inputs=()
  for ((i = 0; i < SHARDS; i++)); do
    GTEST_TOTAL_SHARDS=$SHARDS GTEST_SHARD_INDEX=$i under_x "$BUILD/tests/zam_input_tests" \
      >"$OUT/zam_input_tests.$i.log" 2>&1 &
    inputs+=($!)
  done
  status=0
  wait "$hosts" || status=$?
  echo "hosts (integration_tests, plugin_check_tests, plugin_process_tests): exit $status" >"$OUT/runs.txt"
  sed -n '/tests passed/,$p' "$OUT/hosts.log" >>"$OUT/runs.txt"
  for ((i = 0; i < SHARDS; i++)); do
    status=0
    wait "${inputs[$i]}" || status=$?
    echo "zam_input_tests shard $i of $SHARDS: exit $status" >>"$OUT/runs.txt"
    grep -E '^\[  FAILED  \]|^\[ HUNG     \]' "$OUT/zam_input_tests.$i.log" | sort -u >>"$OUT/runs.txt" || true
  done
  cat "$OUT/runs.txt"
fi

mkdir -p "$OUT"
# Our own sources only: the toolkit, the SDKs and the tests are left out.
FILTERS=()
for d in engine dsplib wrapperlib jucevelkarolib zam platform basictools; do
  FILTERS+=(--filter "$ROOT/$d/")
done
gcovr --root "$ROOT" --object-directory "$BUILD" "${FILTERS[@]}" --gcov-ignore-parse-errors \
  --exclude-unreachable-branches --exclude-throw-branches \
  --txt "$OUT/summary.txt" --print-summary \
  --json "$OUT/coverage.json" \
  --html-details "$OUT/index.html" -j "$JOBS" | tail -3

python3 - "$OUT" <<'EOF'
import json, sys, os
out = sys.argv[1]
data = json.load(open(os.path.join(out, "coverage.json")))
rows, never = [], []
for f in sorted(data["files"], key=lambda f: f["file"]):
    for fn in f.get("functions", []):
        rows.append((f["file"], fn["lineno"], fn["execution_count"], fn["name"]))
rows.sort()
with open(os.path.join(out, "functions.txt"), "w") as o:
    for r in rows:
        o.write("%s:%d %d %s\n" % r)
with open(os.path.join(out, "never-run.txt"), "w") as o:
    last = None
    n = 0
    for file, line, count, name in rows:
        if count:
            continue
        if file != last:
            o.write("\n%s\n" % file)
            last = file
        o.write("  %d %s\n" % (line, name))
        n += 1
ran = sum(1 for r in rows if r[2])
print("functions: %d of %d ran; never run: %s" % (ran, len(rows), os.path.join(out, "never-run.txt")))
EOF
