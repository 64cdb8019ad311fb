#!/usr/bin/env bash
# Builds the Windows executables with Debian's mingw-w64 (presets windows-x64 and
# windows-x86) and tests the 64-bit one under Wine: its unit tests, and the process
# tests of a Linux build (preset linux-for-wine) run against it. The 32-bit build is
# compiled only. Installs what it needs with `scripts/setup-debian.sh windows`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup-debian.sh windows
# WINEPREFIX, WINEDEBUG, LOCPATH, $zeltra_wine64, one wineserver for all the runs below.
source scripts/wine-env.sh

# Configure, build and (the 64-bit one, under Wine) test, one workflow each.
for preset in windows-x64 windows-x86; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done

# Each executable must start from its folder alone: system DLLs only.
mapfile -t programs <build/windows-x64/zeltra_programs.txt
for arch in x64 x86; do
  case $arch in x64) objdump=x86_64-w64-mingw32-objdump ;; x86) objdump=i686-w64-mingw32-objdump ;; esac
  for exe in "${programs[@]/#/build/windows-$arch/}" build/windows-$arch/tests/zeltra_unit_tests; do
    dlls=$($objdump -p "$exe.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    foreign=$(grep -v -x -E 'kernel32\.dll|msvcrt\.dll|user32\.dll|advapi32\.dll|ntdll\.dll|ws2_32\.dll|shell32\.dll|ucrtbase\.dll|api-ms-win-.*\.dll' <<<"$dlls" || true)
    if [ -n "$foreign" ]; then
      echo "$exe.exe needs DLLs that Windows does not have:" $foreign >&2
      exit 1
    fi
    echo "$exe.exe imports only:" $dlls
  done
done

echo "== process tests (Linux build)"
cmake --preset linux-for-wine
cmake --build --preset linux-for-wine

echo "== process tests under Wine"
export ZELTRA_TOOL="$root/build/windows-x64/img_zeltra_bmp2csv.exe"
export ZELTRA_PREVIEW="$root/build/windows-x64/img_zeltra_csv2bmp.exe"
# The process tests expect UTF-8 on both streams. Windows gives that with UTF-8 as its
# ANSI and OEM code page (65001); Wine does so for a locale that has no ANSI code page
# of its own, such as Armenian.
ZELTRA_TOOL_LAUNCHER="/usr/bin/env LC_ALL=hy_AM.UTF-8 $zeltra_wine64" build/linux-for-wine/tests/zeltra_process_tests
# These choose their own code pages through LC_ALL.
ZELTRA_TOOL_LAUNCHER="$zeltra_wine64" build/linux-for-wine/tests/zeltra_windows_process_tests

echo "== windows: all tests passed"
