#!/usr/bin/env bash
# Runs a scripted session of the real main window (every command once, picks and drags, F8
# many times, Quit) under Valgrind memcheck, in both languages. Fails on any memory error and
# on any definite leak; leaks that belong to system libraries may be suppressed in
# tests/valgrind.supp, never ours.
set -euo pipefail
build=${1:?usage: leakcheck.sh <build dir>}
root="$(cd "$(dirname "$0")/.." && pwd)"
soak="$build/soak/soak_main"
if [[ ! -x "$soak" ]]; then
  echo "leakcheck: $soak is missing; build the soak_main target first" >&2
  exit 1
fi
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES='qt.qpa.*=false;qt.text.font.db=false'
mkdir -p "$build/leakcheck"
status=0
for language in swedish english; do
  args=(--script --seed 3)
  [[ $language == english ]] && args+=(--english)
  log="$build/leakcheck/$language.log"
  start=$SECONDS
  if valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite \
      --error-exitcode=1 --num-callers=40 --suppressions="$root/tests/valgrind.supp" \
      "$soak" "${args[@]}" >"$log" 2>&1; then
    echo "leakcheck: $language session clean ($((SECONDS - start)) s): $(grep -E 'definitely lost' "$log" | sed 's/^==[0-9]*== *//')"
  else
    status=1
    echo "leakcheck: $language session FAILED ($((SECONDS - start)) s); full report in $log" >&2
    grep -E 'definitely lost|Invalid|uninitialised|ERROR SUMMARY|soak_main:' "$log" | head -20 >&2
  fi
done
exit $status
