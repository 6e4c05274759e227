#!/usr/bin/env bash
# Runs every fuzzer of a fuzzing build (./test.sh --fuzz SECONDS builds one in
# build-fuzz/) for SECONDS each, at most FUZZ_JOBS (default 4) at once and
# niced, since the machine is shared. FUZZ_CPUS (a comma-separated list of
# cores) runs one at a time on each of those cores instead, pinned to it. Each starts from its seed corpus in
# tests/fuzz/corpus/<name>/; what it adds goes to <build>/fuzz-corpus/<name>/,
# what it finds to <build>/fuzz-artifacts/<name>/, its output to
# <build>/fuzz-logs/<name>.log. Prints executions, coverage and corpus size
# per fuzzer and fails when any of them found an input that breaks its
# oracle, crashes, exceeds the memory cap or the time bound.
#   tests/fuzz/run-fuzzers.sh <build dir> <seconds> [name...]
set -euo pipefail

build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
jobs="${FUZZ_JOBS:-4}"

all=(zip xml expression mapping samplefile rawsample presetarchive presetbundle enginedata)
# The harnesses of the GUI and plug-in libraries exist only in a fuzzing
# build made with those libraries.
for gui in guibuilder contents pluginstate; do
  if [ -x "$build/tests/fuzz/fuzz_$gui" ]; then all+=("$gui"); fi
done
names=("$@")
if [ ${#names[@]} -eq 0 ]; then names=("${all[@]}"); fi

# The caps every harness states: memory for the whole process and for one
# allocation, and the longest one input may take. The time bound is far
# above what any input needs (milliseconds; the longest sample a few
# seconds) because a shared machine has been seen to stall every process at
# once for over a minute; a timeout input that replays fast is such a stall.
common=(-rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 "-max_total_time=$seconds")
declare -A extra=(
  [zip]="-timeout=300 -max_len=4096"
  [xml]="-timeout=300 -max_len=16384 -dict=$here/xml.dict"
  [expression]="-timeout=300 -max_len=2048"
  [mapping]="-timeout=300 -max_len=4096"
  [samplefile]="-timeout=300 -max_len=16384"
  [rawsample]="-timeout=300 -max_len=8192"
  [presetarchive]="-timeout=300 -max_len=8192"
  [presetbundle]="-timeout=300 -max_len=8192"
  [enginedata]="-timeout=300 -max_len=2048"
  [guibuilder]="-timeout=300 -max_len=8192 -dict=$here/xml.dict"
  [contents]="-timeout=300 -max_len=8192 -dict=$here/xml.dict"
  [pluginstate]="-timeout=300 -max_len=8192"
)

export TAVORIN_TEST=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_odr_violation=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Leaks inside the system's own decoder libraries are theirs, not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/leak-suppressions.txt}"

for name in "${names[@]}"; do
  [ -n "${extra[$name]:-}" ] || { echo "unknown fuzzer: $name" >&2; exit 2; }
done
cpus=()
if [ -n "${FUZZ_CPUS:-}" ]; then
  IFS=, read -r -a cpus <<< "$FUZZ_CPUS"
  jobs=${#cpus[@]}
fi

mkdir -p "$build/fuzz-logs"
run_one() {
  local name="$1" cpu="$2"
  local work="$build/fuzz-corpus/$name"
  local artifacts="$build/fuzz-artifacts/$name/"
  local pin=()
  if [ -n "$cpu" ]; then pin=(taskset -c "$cpu"); fi
  mkdir -p "$work" "$artifacts"
  local status=0
  # shellcheck disable=SC2086
  "${pin[@]}" nice -n 10 "$build/tests/fuzz/fuzz_$name" "${common[@]}" ${extra[$name]} \
    "-artifact_prefix=$artifacts" "$work" "$here/corpus/$name" > "$build/fuzz-logs/$name.log" 2>&1 || status=$?
  echo "$status" > "$build/fuzz-logs/$name.status"
}

# Queue q runs fuzzers q, q + jobs, q + 2 jobs, ... one after the other.
for ((queue = 0; queue < jobs; ++queue)); do
  (
    for ((i = queue; i < ${#names[@]}; i += jobs)); do
      run_one "${names[$i]}" "${cpus[$queue]:-}"
    done
  ) &
done
wait

failed=0
printf '%-12s %14s %10s %10s %8s  %s\n' fuzzer executions coverage features corpus result
for name in "${names[@]}"; do
  status=$(cat "$build/fuzz-logs/$name.status" 2>/dev/null || echo 1)
  log="$build/fuzz-logs/$name.log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n 1 | awk '{print $2}')
  last=$(grep -E '^#[0-9]+' "$log" | grep 'cov:' | tail -n 1 || true)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<< "$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[A-Za-z]*\).*/\1/p' <<< "$last")
  result="nothing found"
  if [ "$status" -ne 0 ]; then result="FOUND (exit $status, see $log)"; failed=1; fi
  printf '%-12s %14s %10s %10s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done
exit $failed
