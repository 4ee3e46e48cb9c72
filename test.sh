#!/usr/bin/env bash
# Builds and runs every test: the unit suite, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, a short run of every fuzz
# target, and the level checks.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=${JOBS:-$(nproc)}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp

echo "== release build and unit suite"
scripts/build.sh build/release Release
ctest --test-dir build/release -j "$jobs" --output-on-failure

echo "== address + undefined behaviour sanitizers"
scripts/build.sh build/asan RelWithDebInfo address,undefined
ctest --test-dir build/asan -j "$jobs" --output-on-failure

echo "== thread sanitizer (threaded tests)"
scripts/build.sh build/tsan RelWithDebInfo thread threaded_tests
ctest --test-dir build/tsan -j "$jobs" -L threaded --output-on-failure

echo "== fuzzing (clang + AddressSanitizer, 30 s per target)"
scripts/fuzz.sh 30

if ls assets/Levels/Level_*.json >/dev/null 2>&1; then
  echo "== level checks"
  levels=$(ls assets/Levels/Level_*.json | sed 's/.*Level_\([0-9]*\)\.json/\1/' | sort -n | paste -sd, -)
  build/release/app/tickle verify "$levels" --jobs "$jobs"
fi
