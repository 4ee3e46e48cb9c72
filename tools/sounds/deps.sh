#!/usr/bin/env bash
# Installs the Debian tools that render the game's sounds (only the sound generator needs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../scripts/deps.sh" sox fluidsynth timgm6mb-soundfont vorbis-tools python3
