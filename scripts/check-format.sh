#!/usr/bin/env bash
# Fails when a C or C++ source differs from what scripts/format.sh would make
# of it, and names each such file.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/clang-format-files.sh

status=0
while IFS= read -r -d '' file; do
  if ! "$CLANG_FORMAT" --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: $file"
    status=1
  fi
done < <(tavorin_source_files)
if [ $status -ne 0 ]; then
  echo "run scripts/format.sh to format them"
fi
exit $status
