#!/usr/bin/env bash
# Builds the game (release) and starts it. Without a display it runs the headless demo instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build/release Release
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && build/release/app/tickle --has-window >/dev/null 2>&1; then
  exec build/release/app/tickle "$@"
fi
echo "No display found: running the headless demo (tickle demo)."
exec build/release/app/tickle demo "$@"
