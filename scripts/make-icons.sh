#!/usr/bin/env bash
# Draws the program's icons with ImageMagick: the four 48 x 48 PNG images of the notice and
# confirmation dialogs (information and question, in the look of Windows 7 and of Windows XP)
# and the program's icon group. The results are committed under resources/icons; run this
# again only to change them.
set -euo pipefail
out="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources/icons"
mkdir -p "$out"
font=DejaVu-Sans-Bold
serif=DejaVu-Serif-Bold
common=(-depth 8 -define png:color-type=6 -define png:bit-depth=8 -strip)

# Windows 7 look: a glossy blue disc with a white sign, and a soft shadow.
win7() {  # win7 <sign> <font> <pointsize> <file>
  convert -size 192x192 xc:none \
    \( -size 192x192 xc:none -fill 'rgba(0,0,0,0.35)' -draw 'circle 100,104 100,18' -blur 0x6 \) -composite \
    \( -size 168x168 radial-gradient:'#6cb8ff-#0a4fb5' -alpha set \
       \( -size 168x168 xc:none -fill white -draw 'circle 84,84 84,2' \) -compose DstIn -composite -compose Over \
       -gravity center -background none -extent 192x192 \) -compose Over -composite \
    \( -size 192x192 xc:none -fill none -stroke '#083f8f' -strokewidth 4 -draw 'circle 96,96 96,14' \) -composite \
    \( -size 192x192 xc:none -fill 'rgba(255,255,255,0.35)' -draw 'ellipse 96,58 56,30 0,360' \) -composite \
    -gravity center -font "$2" -pointsize "$3" -fill white -stroke '#0a3a80' -strokewidth 2 \
    -annotate +0+4 "$1" -resize 48x48 "${common[@]}" "$4"
}

# Windows XP look: a white speech bubble with a blue sign.
xp() {  # xp <sign> <font> <pointsize> <file>
  convert -size 192x192 xc:none \
    \( -size 192x192 xc:none -fill 'rgba(0,0,0,0.30)' \
       -draw 'roundrectangle 22,22 182,142 44,44' -draw 'polygon 60,132 52,186 108,136' -blur 0x5 \) -composite \
    -fill white -stroke '#6b7f99' -strokewidth 5 \
    -draw 'roundrectangle 12,12 172,132 44,44' -draw 'polygon 50,122 42,176 98,126' \
    -stroke none -draw 'rectangle 46,108 104,128' \
    -gravity northwest -font "$2" -pointsize "$3" -fill '#1d5fc8' -stroke '#12408a' -strokewidth 2 \
    -annotate "+$5+4" "$1" -resize 48x48 "${common[@]}" "$4"
}

win7 'i' "$serif" 120 "$out/win7info.png"
win7 '?' "$font" 124 "$out/win7question.png"
xp 'i' "$serif" 112 "$out/xpinfo.png" 68
xp '?' "$font" 112 "$out/xpquestion.png" 58

# The program's icon group: a box with the platform's "Q".
convert -size 256x256 xc:none \
  -fill '#c98a3a' -stroke '#7a4f1c' -strokewidth 8 -draw 'roundrectangle 24,56 232,236 18,18' \
  -fill '#e2aa5c' -draw 'polygon 24,56 64,16 192,16 232,56' \
  -gravity center -font "$font" -pointsize 150 -fill white -stroke '#5a3a12' -strokewidth 6 \
  -annotate +0+30 'Q' \
  -define icon:auto-resize=48,32,16 "$out/mainsetup.ico"
echo "icons written to $out"
