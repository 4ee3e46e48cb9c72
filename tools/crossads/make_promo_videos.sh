#!/usr/bin/env bash
# Makes the short looping promo clips of the cross-promotion panel (assets/CrossAds/Videos) from
# ffmpeg's own test sources with the promoted game's name drawn over them. 360 x 640, 3 s,
# 20 frames a second, H.264 without sound, a few hundred kilobytes each.
# Needs ffmpeg (scripts/deps.sh ffmpeg) and the DejaVu font.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=assets/CrossAds/Videos
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

make() {  # NAME SOURCE TITLE
  ffmpeg -loglevel error -y -f lavfi -i "$2" -t 3 -r 20 \
    -vf "drawtext=fontfile=$font:text='$3':fontsize=44:fontcolor=white:borderw=4:bordercolor=black:x=(w-text_w)/2:y=h*0.78" \
    -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -profile:v main -an -movflags +faststart \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact "$out/$1.mp4"
}

make castle_dash "mandelbrot=size=360x640:rate=20:start_scale=2.5:end_scale=0.6" "CASTLE DASH"
make goblin_drop "gradients=size=360x640:rate=20:speed=0.04:c0=#2e7d32:c1=#1b3a57:c2=#8bc34a:nb_colors=3" "GOBLIN DROP"
make troll_bridge "testsrc2=size=360x640:rate=20" "TROLL BRIDGE"
ls -l "$out"
