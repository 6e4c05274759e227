#!/usr/bin/env bash
# Formats every C and C++ source of the repository in place with the pinned
# clang-format (Debian 12's clang-format 14, see scripts/install-deps.sh).
# Folders whose .clang-format turns formatting off are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/clang-format-files.sh

tavorin_source_files | xargs -0 -r "$CLANG_FORMAT" -i --style=file
