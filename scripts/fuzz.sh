#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS] [TARGET...] : builds the libFuzzer targets of fuzz/ with clang and
# AddressSanitizer into build/fuzz (only the libraries they need), seeds each corpus from the
# shipped files, and runs each target for SECONDS (default 30), JOBS targets at a time. A crash
# leaves its input in build/fuzz/crashes/<target>/ and makes the script fail. FUZZ_DIR moves the
# build; UNITY=ON builds it as a unity build (see scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
dir=${FUZZ_DIR:-build/fuzz}
jobs=${JOBS:-$(nproc)}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  # UndefinedBehaviorSanitizer stays off: clang 14 miscompiles its checks in coroutine frames.
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTICKLE_SANITIZE=address -DTICKLE_SANITIZE_OPT=-O1 \
    -DTICKLE_BUILD_FUZZ=ON -DTICKLE_BUILD_TESTS=OFF -DTICKLE_BUILD_BENCH=OFF \
    -DCMAKE_UNITY_BUILD="${UNITY:-OFF}" >/dev/null
fi
cmake --build "$dir" -j "$jobs" --target fuzz_targets

# Seeds: the shipped files each target reads, plus fuzz/seeds/<kind>/ and the reproducers kept in
# fuzz/found/<target>/.
seed() {
  local target=$1
  shift
  local corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  for src in "$@"; do
    [ -e "$src" ] || continue
    find "$src" -type f -print0 | while IFS= read -r -d '' f; do
      cp -f "$f" "$corpus/seed-$(echo "$f" | tr '/' '_')"
    done
  done
}
seed template_fuzz assets/Levels assets/Prefabs assets/Scenes
seed clip_fuzz assets/Animations tests/engine/anim/fixtures
seed scenario_fuzz fuzz/seeds/scenario
seed prefs_fuzz fuzz/seeds/prefs
seed video_fuzz assets/CrossAds/Videos tests/engine/platform/fixtures/no_sound.mp4 \
  tests/engine/platform/fixtures/garbled_sound.mp4 tests/engine/platform/fixtures/pcm_sound.mov fuzz/found/video_fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=1
# Each target is one process on one core: JOBS of them run side by side, each for its full SECONDS.
run() {
  local t=$1
  mkdir -p "$dir/corpus/$t" "$dir/crashes/$t"
  # Whole promo videos are seeds of the video target; the other inputs are small.
  local max_len=32768
  [ "$t" = video_fuzz ] && max_len=131072
  "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/$t/" "$dir/corpus/$t" >"$dir/$t.log" 2>&1
}
report() {
  local t=$1 rc=$2
  echo "-- $t: ${seconds} s"
  if [ "$rc" -ne 0 ]; then
    echo "$t FAILED; its input is in $dir/crashes/$t/, the log in $dir/$t.log"
    tail -40 "$dir/$t.log"
  fi
  grep -E "DONE|stat::number_of_executed_units|stat::average_exec_per_sec" "$dir/$t.log" |
    tr '\n' ' ' | sed 's/^/   /' || true
  echo
}
declare -A running=()
status=0
reap() {
  local pid rc=0
  wait -n -p pid "${!running[@]}" || rc=$?
  report "${running[$pid]}" "$rc"
  [ "$rc" -eq 0 ] || status=1
  unset "running[$pid]"
}
for t in "${targets[@]}"; do
  [ ${#running[@]} -lt "$jobs" ] || reap
  run "$t" &
  running[$!]=$t
done
while [ ${#running[@]} -gt 0 ]; do reap; done
exit $status
