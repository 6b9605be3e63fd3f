#!/usr/bin/env bash
# Checks the Debian package as a user gets it: its files, menu entry, icons
# and dependencies; then runs the installed window from a program folder that
# cannot be written and checks that a save lands in the user's data folder.
# Usage: tests/package/package_test.sh dist/wenyuan_*.deb
set -uo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
passed=0 failed=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1)); echo "ok: $what"
  else
    failed=$((failed + 1)); echo "FAILED: $what"; sed 's/^/  /' "$work/out" | head -20
  fi
}

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/wenyuan ./usr/bin/wenyuan-cli ./usr/lib/wenyuan/libwenyuan_{browser,ocr}.so \
         ./usr/share/applications/io.wenyuan.Wenyuan.desktop \
         ./usr/share/metainfo/io.wenyuan.Wenyuan.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/wenyuan.svg \
         ./usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/wenyuan.png; do
  check "the package holds $f" grep -qxF "$f" <<<"$files"
done
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//')
for d in libc6 libstdc++6 libqt6widgets6 libqt6webenginewidgets6 libqt6webenginecore6-bin qt6-qpa-plugins fonts-noto-cjk; do
  check "it depends on $d" grep -qxF "$d" <<<"$depends"
done
check "it recommends the language data for reading the screen" \
  grep -qw tesseract-ocr-chi-sim <<<"$(dpkg-deb -f "$deb" Recommends)"
check "apt can install it with its dependencies" apt-get install -s -qq "$deb"

root="$work/root"
dpkg -x "$deb" "$root"
check "the menu entry is valid" desktop-file-validate "$root/usr/share/applications/io.wenyuan.Wenyuan.desktop"
check "the AppStream description is valid" appstreamcli validate --no-net \
  "$root/usr/share/metainfo/io.wenyuan.Wenyuan.metainfo.xml"
for size in 48 128 256; do
  check "the ${size}px icon is ${size}x${size}" test "$(identify -format %wx%h \
    "$root/usr/share/icons/hicolor/${size}x${size}/apps/wenyuan.png")" = "${size}x${size}"
done
check "the installed wenyuan-cli answers" sh -c "'$root/usr/bin/wenyuan-cli' search --answers stbws | grep -q 明澈"

# The program folder loses its write permission, as /usr/bin is for a user
# (and with no write bit at all, the program treats it so for root too).
chmod a-w "$root/usr/bin"
# A real X display, also where the other tests run the window offscreen.
export XDG_DATA_HOME="$work/data" QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox QT_QPA_PLATFORM=xcb
check "the installed window starts and quits with exit code 0" \
  timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" "$root/usr/bin/wenyuan" --quit-when-shown
check "a start writes nothing" test ! -e "$work/data"
cat > "$work/save.sh" <<SCRIPT
"$root/usr/bin/wenyuan" & pid=\$!
id=\$(timeout 60 xdotool search --sync --onlyvisible --name '问渊' | head -1)
sleep 1
# 保存列表中题库: in its group box at (504, 196), the button at (4, 41), 132 x 24.
xdotool mousemove --window "\$id" 574 249 click 1
for i in \$(seq 100); do [ -s "$work/data/wenyuan/修改过的题库.txt" ] && break; sleep 0.1; done
kill \$pid
SCRIPT
check "a save from the window" timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/save.sh"
check "the save lands in the user's data folder" test "$(grep -c $'\r$' "$work/data/wenyuan/修改过的题库.txt")" = 3399
check "nothing is written beside the program" test "$(ls "$root/usr/bin" | wc -l)" = 2

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
