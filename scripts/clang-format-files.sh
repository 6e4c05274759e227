# Shared by scripts/format.sh and scripts/check-format.sh: the pinned
# formatter and the files it applies to. Another major version formats
# differently, so a different one is refused rather than used.
CLANG_FORMAT="${CLANG_FORMAT:-clang-format-14}"
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "$CLANG_FORMAT not found: run scripts/install-deps.sh" >&2
  exit 2
fi
if ! "$CLANG_FORMAT" --version | grep -q 'version 14\.'; then
  echo "$CLANG_FORMAT is not clang-format 14: $("$CLANG_FORMAT" --version)" >&2
  exit 2
fi

# Every tracked C and C++ source, NUL-separated.
tavorin_source_files() {
  git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp'
}
