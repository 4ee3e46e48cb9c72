#!/usr/bin/env bash
# scripts/build.sh DIR BUILD_TYPE [SANITIZERS] [TARGET] : configure (once) and build into DIR.
# UNITY=ON compiles each target's sources in batches (CMake unity build; ./test.sh does so).
set -euo pipefail
dir=$1; type=$2; san=${3:-}; target=${4:-}
jobs=${JOBS:-$(nproc)}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" -DTICKLE_SANITIZE="$san" \
    -DCMAKE_UNITY_BUILD="${UNITY:-OFF}" >/dev/null
fi
if [ -n "$target" ]; then
  cmake --build "$dir" -j "$jobs" --target "$target"
else
  cmake --build "$dir" -j "$jobs"
fi
