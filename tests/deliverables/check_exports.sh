#!/usr/bin/env bash
# Checks the dynamic symbol tables of both deliverables: each exports its entry
# points and the dsp_ C functions, and nothing else of ours leaks (no C++
# symbols of the basic tools, no unique globals that would merge between the
# plug-in and the engine).
set -u
engine="$1"
plugin="${2:-}"
status=0

defined_exports() {
  # Defined, global or weak, not undefined.
  nm -D --defined-only "$1" | awk '$2 ~ /^[A-Za-z]$/ && $2 != "U" { print $2, $3 }'
}

check() {
  local file="$1" required="$2" allowed="$3"
  local syms
  syms=$(defined_exports "$file")
  for r in $required; do
    if ! grep -qE " $r\$" <<<"$syms"; then
      echo "FAIL: $file does not export $r"; status=1
    fi
  done
  local bad
  bad=$(awk '{print $2}' <<<"$syms" | grep -vE "$allowed" || true)
  if [ -n "$bad" ]; then
    echo "FAIL: $file exports unexpected symbols:"; echo "$bad" | head -40; status=1
  fi
  if awk '{print $1}' <<<"$syms" | grep -q '^u$'; then
    echo "FAIL: $file has GNU unique symbols:"; awk '$1=="u"{print $2}' <<<"$syms" | head; status=1
  fi
}

check "$engine" "GetProcessorFactory dsp_fbiquad_make dsp_rotary_type_co_freqs" \
  '^(GetProcessorFactory|dsp_[A-Za-z0-9_]+|_ZTIN7Velkaro9Processor[A-Za-z0-9_]+|_ZTSN7Velkaro9Processor[A-Za-z0-9_]+|_init|_fini|_edata|_end|__bss_start)$'

if [ -n "$plugin" ]; then
  check "$plugin" "GetPluginFactory ModuleEntry ModuleExit VSTPluginMain dsp_fbiquad_make" \
    '^(GetPluginFactory|ModuleEntry|ModuleExit|VSTPluginMain|dsp_[A-Za-z0-9_]+|_init|_fini|_edata|_end|__bss_start)$'
fi

[ $status -eq 0 ] && echo "exports ok"
exit $status
