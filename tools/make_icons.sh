#!/usr/bin/env bash
# Draws the program's icon, the character 答 in blue on white, at the sizes
# the desktop's icon theme asks for, as an SVG, and as the Windows program's
# icon; and the Windows window's picture, 问 in blue on white (32 x 32). The
# files are committed; run this again only to change the icon (needs ImageMagick and
# Debian's fonts-noto-cjk).
set -euo pipefail
cd "$(dirname "$0")/.."
out=packaging/icons
font=/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc
for size in 48 128 256; do
  convert -size "${size}x${size}" xc:white -font "$font" -fill '#0000FF' -gravity center \
    -pointsize $((size * 7 / 8)) -annotate +0+0 '答' -strip "$out/wenyuan-$size.png"
done
convert "$out/wenyuan-48.png" -define icon:auto-resize=48,32,16 app/win32/wenyuan.ico
convert -size 32x32 xc:white -font "$font" -fill '#0000FF' -gravity center -pointsize 28 -annotate +0+0 '问' \
  -strip -type truecolor BMP3:app/win32/picture.bmp
cat > "$out/wenyuan.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect width="256" height="256" fill="#FFFFFF"/>
  <text x="128" y="128" font-family="Noto Serif CJK SC, SimSun, serif" font-size="224" fill="#0000FF"
        text-anchor="middle" dominant-baseline="central">答</text>
</svg>
SVG
