#!/usr/bin/env bash
# Windows window figures under wine (indicative only: wine is not Windows):
# start-up against the Qt window on the same X server, the size of
# wenyuan.exe, its memory after start-up, and 添加题库 of the 1,000,000-line
# synthetic bank with searches on it.
# Usage: bench/window_windows.sh [WINDOWS_BUILD_DIR] [QT_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
wine=tests/win32/wine_run.sh
export WINEPREFIX="${WINEPREFIX:-$PWD/build/windows/wineprefix}" QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox

# Median of 9 runs of a command, in ms.
median_ms() {
  local times=()
  for _ in $(seq 9); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 5p
}

measure() {
  /usr/lib/wine/wineserver -p  # one server for every run, as a running Windows has
  $wine "$build/cli/wenyuan-cli.exe" --version >/dev/null 2>&1  # the prefix is ready
  echo "startup_ms_median_wenyuan_exe $(median_ms $wine "$build/app/win32/wenyuan.exe" --quit-when-shown)"
  echo "startup_ms_median_wine_console_program $(median_ms $wine "$build/cli/wenyuan-cli.exe" --version)"
  echo "startup_ms_median_qt_window $(median_ms "$qt/app/qt/wenyuan" --quit-when-shown)"
  $wine "$build/bench/win32_window_bench.exe" 'Z:'"$work/bank.txt" 'Z:'"$work"
  /usr/lib/wine/wineserver -k || true
}
# The figures on the X display: the script runs itself there.
if [ "${1:-}" = --on-display ]; then
  build=$2 qt=$3 work=$4
  measure
  exit
fi

build=${1:-build/windows}
qt=${2:-build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 tools/make_synthetic_bank.py "$work/bank.txt" >/dev/null
echo "machine: $(nproc) cores, $(uname -sr), $(/usr/lib/wine/wine64 --version)"
# Framed by a window manager, as on a desktop (without one, wine waits two
# seconds for the window to be withdrawn when it closes).
sh tests/gui/with_window_manager.sh "$0" --on-display "$build" "$qt" "$work"

echo "exe_bytes $(stat -c %s "$build/app/win32/wenyuan.exe")"
x86_64-w64-mingw32-strip -o "$work/stripped.exe" "$build/app/win32/wenyuan.exe"
echo "exe_bytes_stripped $(stat -c %s "$work/stripped.exe")"
