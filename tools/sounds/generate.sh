#!/usr/bin/env bash
# Regenerates assets/Sounds from effects.txt and scores/ (installs sox, FluidSynth, the TimGM6mb
# sound font and vorbis-tools first when they are missing).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/deps.sh"
python3 "$here/render.py"
