#!/usr/bin/env bash
# Runs every libFuzzer target built in <build>/fuzz for <seconds> each, starting from the
# committed seeds in fuzz/corpus/<target> plus what earlier runs found (kept in the build folder).
# Fails when any target finds a crash, a sanitizer report or a broken property.
set -uo pipefail
build=${1:?usage: fuzz.sh <build dir> [seconds]}
seconds=${2:-60}
root="$(cd "$(dirname "$0")/.." && pwd)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

targets=()
for bin in "$build"/fuzz/fuzz_*; do
  [[ -f "$bin" && -x "$bin" ]] && targets+=("$bin")
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no fuzz targets in $build/fuzz" >&2
  exit 1
fi

failed=()
summary=()
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  work="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  echo "fuzz: $name for ${seconds}s"
  "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" "$root/fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  summary+=("$(printf '%-18s %10s runs %8s exec/s' "$name" "${runs:-?}" "${rate:-?}")")
  if [[ $rc -ne 0 ]]; then
    failed+=("$name")
    echo "fuzz: $name FAILED (exit $rc); the input is in $artifacts, the log in $log" >&2
    grep -E 'property broken|ERROR:|runtime error|SUMMARY' "$log" | head -5 >&2
  fi
done

printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "fuzz: failures in ${failed[*]}" >&2
  exit 1
fi
