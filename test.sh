#!/usr/bin/env bash
# Builds and runs every test: the unit suite, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, a short run of every fuzz
# target, the documents' links, and the install and package with the level checks (verify and the
# swap search). Leaks of system libraries are suppressed (scripts/lsan.supp), so the suite passes
# on a desktop with a display as it does headless.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=${JOBS:-$(nproc)}
# Fresh build folders are configured as unity builds (each target's sources compiled in batches):
# the four builds of this script compile in less than half the time. UNITY=OFF builds file by file.
export UNITY=${UNITY:-ON}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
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

echo "== documentation links"
# Every link of the project's documents leads to a file of the repository.
for doc in README.md docs/*.md; do
  for link in $(grep -o '](\([^)]*\))' "$doc" | sed 's/^](//; s/)$//; s/#.*//' | grep -v '^[a-z]*:' | grep .); do
    [ -e "$(dirname "$doc")/$link" ] || { echo "$doc links to $link, which is not in the repository"; exit 1; }
  done
done

echo "== install, package, level checks"
# The installed game, started from a folder of its own, checks every level; the Debian package
# holds the game, its libraries, assets, desktop entry and icon, and depends on Debian packages.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install build/release --prefix "$stage/prefix" >/dev/null
mkdir "$stage/elsewhere"
if ls assets/Levels/Level_*.json >/dev/null 2>&1; then
  levels=$(ls assets/Levels/Level_*.json | sed 's/.*Level_\([0-9]*\)\.json/\1/' | sort -n | paste -sd, -)
  (cd "$stage/elsewhere" && "$stage/prefix/bin/tickle" verify "$levels" --jobs "$jobs")
  # The swap search in one run (the difficulty rule compares blocks of five); the package is still
  # checked when a level fails it. A depth-2 search costs some 2-25 processor-seconds on a 2 x 3
  # board, 20-90 on a 3 x 3 and 60-330 on a 3 x 4 (levels 36-50; about 50 processor-minutes for
  # all fifty, 27 minutes on two cores), so with six jobs or more every level is searched, and
  # with fewer levels 1 to 35, which keeps the level checks of a two-core machine near ten minutes. SOLVE_LEVELS=all
  # searches every level anyway, SOLVE_LEVELS=LIST only those.
  searched=${SOLVE_LEVELS:-}
  if [ -z "$searched" ]; then
    searched=$levels
    [ "$jobs" -ge 6 ] || searched=$(echo "$levels" | tr , '\n' | awk '$1 <= 35' | paste -sd, -)
  fi
  [ "$searched" != all ] || searched=$levels
  (cd "$stage/elsewhere" && "$stage/prefix/bin/tickle" solve "$searched" --check --jobs "$jobs") || solve_failed=1
fi
cpack --config build/release/CPackConfig.cmake -B "$stage/package" >/dev/null
deb=$(ls "$stage"/package/*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$stage/contents"
for f in ./usr/bin/tickle ./usr/lib/tickle-the-ogre/libtickle_game.so ./usr/share/applications/tickle-the-ogre.desktop \
         ./usr/share/icons/hicolor/scalable/apps/tickle-the-ogre.svg ./usr/share/tickle-the-ogre/assets/Scenes/Play.json \
         ./usr/share/tickle-the-ogre/assets/Levels/Level_1.json; do
  grep -qxF "$f" "$stage/contents" || { echo "the package lacks $f"; exit 1; }
done
if grep -E '/(tests?|bench)/|_test$|CMakeFiles' "$stage/contents"; then echo "the package holds build or test files"; exit 1; fi
for dep in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | xargs); do
  dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q "install ok installed" ||
    { echo "the package depends on $dep, which is no installed Debian package here"; exit 1; }
done
dpkg-deb -x "$deb" "$stage/root"
(cd "$stage/elsewhere" && "$stage/root/usr/bin/tickle" --version && "$stage/root/usr/bin/tickle" demo >/dev/null 2>&1) ||
  { echo "the packaged tickle does not run its demo"; exit 1; }
[ -z "${solve_failed:-}" ] || { echo "tickle solve --check failed on the levels above"; exit 1; }
