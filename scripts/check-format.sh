#!/usr/bin/env bash
# Fails when a C or C++ source differs from what scripts/format.sh would make
# of it, and names each such file. Files are checked in parallel, a batch per
# clang-format process.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/clang-format-files.sh

check_batch() {
  local status=0 file
  for file in "$@"; do
    if ! "$CLANG_FORMAT" --style=file "$file" | cmp -s - "$file"; then
      echo "not formatted: $file"
      status=1
    fi
  done
  return $status
}
export -f check_batch
export CLANG_FORMAT

if ! tavorin_source_files | xargs -0 -r -n 32 -P "$(nproc)" bash -c 'check_batch "$@"' _; then
  echo "run scripts/format.sh to format them"
  exit 1
fi
