#!/usr/bin/env bash
# Runs a Windows program under wine, as the cross build's tests do
# (CMAKE_CROSSCOMPILING_EMULATOR): a private prefix in the build folder, made
# once, with no wine messages, and no install prompts for wine's .NET and
# browser engine. A window needs an X display (scripts/test runs the Windows
# tests under xvfb-run).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/../../build/windows/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
command -v "$wine" >/dev/null || wine=wine64

mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1
    # Menus use the system's menu font, which has no Chinese characters;
    # Windows links a Chinese font to it, and so does this prefix.
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v Tahoma /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  fi
) 9>"$WINEPREFIX.lock"

exec "$wine" "$@"
