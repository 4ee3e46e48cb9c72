#!/usr/bin/env bash
# Makes the short looping promo clips of the cross-promotion panel (assets/CrossAds/Videos): one
# advert for each of three small sister games, drawn in the game's cartoon style. Every clip is
# a background scene (tools/crossads/art/<name>.svg) with the game's own sprites moving over it,
# the title sliding in on a ribbon and a "PLAY NOW" button bouncing up, and a little jingle
# synthesized note by note. 360 x 640, 3 s, 20 frames a second, H.264 with AAC sound, well under
# 150 KB each. The same script gives the same files (single-threaded, bit-exact encoders).
# Needs ffmpeg with librsvg (scripts/deps.sh ffmpeg) and the DejaVu font.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=assets/CrossAds/Videos
art=tools/crossads/art
sprites=assets/Sprites
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
seconds=3
fps=20

# A jingle as an aevalsrc expression: NOTE... are frequencies in Hz (0 for a rest), one every
# STEP seconds, each a plucked tone (a sine and its octave, fading fast), over a soft bass whose
# notes (BASS, comma-separated) change every half second. The last 0.15 s fade out, so the loop
# starts over without a click.
jingle() {  # STEP BASS1,BASS2,... NOTE...
  local step=$1 bass=$2
  shift 2
  local expr="" i=0 f
  for f in "$@"; do
    if [ "$f" != 0 ]; then
      local s e
      s=$(echo "$i * $step" | bc -l)
      e=$(echo "($i + 1) * $step" | bc -l)
      expr+="+between(t,$s,$e)*exp(-6*(t-$s))*(0.30*sin(2*PI*$f*t)+0.08*sin(4*PI*$f*t))"
    fi
    i=$((i + 1))
  done
  i=0
  IFS=, read -ra bs <<<"$bass"
  for f in "${bs[@]}"; do
    local s e
    s=$(echo "$i * 0.5" | bc -l)
    e=$(echo "($i + 1) * 0.5" | bc -l)
    expr+="+between(t,$s,$e)*0.12*sin(2*PI*$f*t)*(1-exp(-40*(t-$s)))"
    i=$((i + 1))
  done
  echo "aevalsrc='(${expr#+})*min(1,(${seconds}-t)/0.15)':s=44100:d=${seconds}"
}

# The parts every advert shares, drawn over the scene [scene]: the ribbon drops in from the top
# on a spring, the title rides on it, and at 0.9 s the button springs up from below and then
# bobs. Damped springs: y = rest - reach * exp(-k t) cos(w t).
ribbon_y="70-200*exp(-5*t)*cos(9*t)"
button_y="if(lt(t,0.9),700,520+220*exp(-6*(t-0.9))*cos(8*(t-0.9))+if(gt(t,1.8),3*sin(12*(t-1.8)),0))"
shared_parts() {  # TITLE RIBBON_INPUT BUTTON_INPUT
  cat <<EOF
[$2:v]scale=320:96[ribbon];[$3:v]scale=220:76[button];
[scene][ribbon]overlay=x=20:y='${ribbon_y}'[r];
[r][button]overlay=x=70:y='${button_y}'[b];
[b]drawtext=fontfile=${font}:text='$1':fontsize=36:fontcolor=white:borderw=4:bordercolor=#2b2b3a:x=(w-text_w)/2:y='${ribbon_y}+22',
drawtext=fontfile=${font}:text='PLAY NOW':fontsize=30:fontcolor=white:borderw=3:bordercolor=#2b2b3a:x=(w-text_w)/2:y='${button_y}+21',
format=yuv420p[v]
EOF
}

encode() {  # NAME JINGLE INPUT... -- FILTER
  local name=$1 audio=$2
  shift 2
  local inputs=() pictures=0
  while [ "$1" != -- ]; do
    inputs+=(-loop 1 -framerate "$fps" -t "$seconds" -i "$1")
    pictures=$((pictures + 1))
    shift
  done
  shift
  ffmpeg -loglevel error -y "${inputs[@]}" -f lavfi -i "$audio" \
    -filter_complex "$1" -map "[v]" -map "$pictures:a" -t "$seconds" -r "$fps" \
    -c:v libx264 -preset veryslow -tune animation -crf 31 -g 60 -threads 1 -profile:v main -pix_fmt yuv420p \
    -c:a aac -b:a 40k -ac 1 -ar 44100 -movflags +faststart \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact "$out/$name.mp4"
}

# Castle Dash: the hero runs over the hill to the castle gate (two walking pictures by turns),
# then jumps for joy in front of it while two stars fly up.
encode castle_dash "$(jingle 0.125 131,165,196,131,165,196 \
    523 659 784 659 523 659 784 1047 880 784 659 784 880 0 988 0 1047 0 784 0 659 0 523 0)" \
  "$art/castle_dash.svg" "$art/title_ribbon.svg" "$art/play_button.svg" \
  "$sprites/hero_walk_1.svg" "$sprites/hero_walk_2.svg" "$sprites/hero_win.svg" "$sprites/star.svg" -- "
[0:v]scale=360:640[bg];
[3:v]scale=120:120[w1];[4:v]scale=120:120[w2];[5:v]scale=120:120[win];[6:v]scale=40:40,split[st1][st2];
[bg][w1]overlay=x='-120+150*t':y='392-14*abs(sin(PI*3.33*t))':enable='lt(t,2.1)*eq(mod(floor(t*6.67),2),0)'[s1];
[s1][w2]overlay=x='-120+150*t':y='392-14*abs(sin(PI*3.33*t))':enable='lt(t,2.1)*eq(mod(floor(t*6.67),2),1)'[s2];
[s2][st1]overlay=x='190-50*(t-2.1)':y='380-160*(t-2.1)':enable='gte(t,2.1)'[s3];
[s3][st2]overlay=x='290+30*(t-2.1)':y='370-190*(t-2.1)':enable='gte(t,2.2)'[s4];
[s4][win]overlay=x=195:y='392-40*abs(sin(PI*2.2*(t-2.1)))':enable='gte(t,2.1)'[scene];
$(shared_parts 'CASTLE DASH' 1 2)"

# Goblin Drop: the goblin floats down under its balloon, swaying, and lands on the big mushroom,
# bouncing on its cap, while the balloon flies off.
encode goblin_drop "$(jingle 0.125 110,147,165,110,147,165 \
    880 0 784 0 659 0 587 0 523 587 659 0 440 0 523 0 587 659 784 880 1047 0 0 0)" \
  "$art/goblin_drop.svg" "$art/title_ribbon.svg" "$art/play_button.svg" \
  "$sprites/walker.svg" "$sprites/balloon.svg" -- "
[0:v]scale=360:640[bg];
[3:v]scale=110:110[gob];[4:v]scale=96:96[bal];
[bg][bal]overlay=x='132+18*sin(3*t)*lt(t,1.8)':y='if(lt(t,1.8),44+120*t,260-260*(t-1.8)*(t-1.8)-120*(t-1.8))'[s1];
[s1][gob]overlay=x='125+18*sin(3*t)*lt(t,1.8)':y='if(lt(t,1.8),120+120*t,336-abs(40*exp(-3*(t-1.8))*sin(9*(t-1.8))))'[scene];
$(shared_parts 'GOBLIN DROP' 1 2)"

# Troll Bridge: the troll stomps onto the bridge from the right and shakes it; the hero walks up
# to the left bank and hops, waiting for a way across.
hero_x="min(0,-100+125*t)"
hero_y="352-if(lt(t,0.8),6*abs(sin(PI*6*t)),14*abs(sin(PI*3*(t-0.8))))"
encode troll_bridge "$(jingle 0.125 98,98,131,98,147,98 \
    392 0 392 466 523 0 466 392 349 0 392 0 294 0 349 392 466 0 523 0 587 0 0 0)" \
  "$art/troll_bridge.svg" "$art/title_ribbon.svg" "$art/play_button.svg" \
  "$sprites/troll.svg" "$sprites/hero_walk_1.svg" "$sprites/hero_walk_2.svg" -- "
[0:v]scale=360:640[bg];
[3:v]scale=130:130[troll];[4:v]scale=100:100[h1];[5:v]scale=100:100[h2];
[bg][troll]overlay=x='max(140,370-230*t)':y='330-if(gt(t,1),abs(16*sin(PI*4*(t-1))),abs(8*sin(PI*6*t)))'[s1];
[s1][h1]overlay=x='${hero_x}':y='${hero_y}':enable='gte(t,0.8)+eq(mod(floor(t*6),2),0)'[s2];
[s2][h2]overlay=x='${hero_x}':y='${hero_y}':enable='lt(t,0.8)*eq(mod(floor(t*6),2),1)'[scene];
$(shared_parts 'TROLL BRIDGE' 1 2)"

ls -l "$out"
