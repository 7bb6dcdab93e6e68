#!/usr/bin/env bash
# Installs what is missing, checks the C++ formatting, builds, and runs every test: a debug
# build with warnings as errors, then the same tests under the address and undefined-behaviour
# sanitizers, the tests that run threads (servers, transports, workers) under the thread
# sanitizer, and each fuzz target for a short fixed time (ARENA_FUZZ_SECONDS, 20 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== format"
scripts/format-check.sh

jobs=$(nproc)
for preset in ci asan; do
  echo "== ${preset}: configure and build (${SECONDS} s in)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== ${preset}: tests (${SECONDS} s in)"
  ctest --preset "$preset" -j "$jobs"
done

echo "== tsan: configure and build the test programs that run threads (${SECONDS} s in)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target arena_thread_tests
echo "== tsan: tests (${SECONDS} s in)"
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan-suppressions.txt}" \
  ctest --preset tsan -j "$jobs" -L threads

echo "== fuzz: configure and build (${SECONDS} s in)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target arena_fuzz
seconds="${ARENA_FUZZ_SECONDS:-20}"
echo "== fuzz: every target for ${seconds} s, side by side"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=()
for target in build/fuzz/fuzz/fuzz_*; do
  name="${target##*/fuzz_}"
  mkdir -p "$work/$name"
  if [ -d "fuzz/corpus/$name" ]; then cp "fuzz/corpus/$name"/* "$work/$name/"; fi
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$name-" "$work/$name" >"$work/$name.log" 2>&1 &
  runs+=("$!:$name")
done
failed=0
for run in "${runs[@]}"; do
  pid="${run%%:*}"
  name="${run#*:}"
  if wait "$pid"; then
    echo "fuzz ${name}: $(grep -m1 '^Done' "$work/$name.log" || echo done)"
  else
    echo "fuzz ${name} FAILED:"
    tail -n 60 "$work/$name.log"
    mkdir -p build/fuzz/artifacts
    cp "$work/$name"-* build/fuzz/artifacts/ 2>/dev/null || true
    failed=1
  fi
done
echo "== done in ${SECONDS} s"
exit "$failed"
