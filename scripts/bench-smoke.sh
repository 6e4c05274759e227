#!/usr/bin/env bash
# bench-smoke.sh BINARY INDEX COUNT: runs, once each, the benchmarks of
# BINARY whose place in its list is INDEX modulo COUNT (INDEX from 0), so
# that one program's smoke run is COUNT tests side by side. A share with no
# benchmark passes.
set -euo pipefail
binary="$1"
index="$2"
count="$3"

mapfile -t names < <("$binary" --benchmark_list_tests=true)
picked=()
for i in "${!names[@]}"; do
  if (( i % count == index )); then
    # The filter is a regular expression: the characters it gives a meaning
    # to are taken literally.
    picked+=("$(printf '%s' "${names[$i]}" | sed 's/[][\\.*+?(){}|^$]/\\&/g')")
  fi
done
if [ ${#picked[@]} -eq 0 ]; then
  echo "no benchmark in share $index of $count"
  exit 0
fi
filter="^($(IFS='|'; echo "${picked[*]}"))\$"
# The benchmarks' scratch folders go into one of the run's own, removed
# when it ends. Its name is short: a socket's path inside it must fit in
# 107 characters.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tvb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
TMPDIR="$scratch" "$binary" --benchmark_min_time=0 "--benchmark_filter=$filter"
