#!/usr/bin/env bash
# Builds the Windows executables with Debian's mingw-w64 (presets windows-x64 and
# windows-x86) and tests the 64-bit one under Wine: its unit tests, and the process
# tests of a Linux build run against it. The 32-bit build is compiled only: this
# machine runs no 32-bit programs. Needs `scripts/setup-debian.sh windows`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || { echo "no Wine 64-bit loader at $wine (package wine64)" >&2; exit 2; }

# Wine in a prefix of its own, created fresh; one server for all the runs below.
export WINEPREFIX="$root/build/windows-x64/wine-prefix"
export WINEDEBUG=-all
# Wine takes its code pages from LC_ALL and decodes arguments and file names in the
# Linux locale's character set, so the locales the tests ask for are compiled here,
# into the build tree, whether or not the system has them.
export LOCPATH="$root/build/windows-x64/locale"
mkdir -p "$LOCPATH"
for locale in ja_JP en_US hy_AM; do
  [ -d "$LOCPATH/$locale.UTF-8" ] || localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8"
done
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# One server stays up for all the runs, so that each start of the tool is quick. The
# first start builds the prefix, which takes a while and talks on standard error.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1

# Configure, build and (the 64-bit one, under Wine) test, one workflow each.
for preset in windows-x64 windows-x86; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done

# Each executable must start from its folder alone: system DLLs only.
for arch in x64 x86; do
  case $arch in x64) objdump=x86_64-w64-mingw32-objdump ;; x86) objdump=i686-w64-mingw32-objdump ;; esac
  for exe in build/windows-$arch/img_zeltra_bmp2csv.exe build/windows-$arch/img_zeltra_csv2bmp.exe \
             build/windows-$arch/tests/zeltra_unit_tests.exe; do
    dlls=$($objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    foreign=$(grep -v -x -E 'kernel32\.dll|msvcrt\.dll|user32\.dll|advapi32\.dll|ntdll\.dll|ws2_32\.dll|shell32\.dll|ucrtbase\.dll|api-ms-win-.*\.dll' <<<"$dlls" || true)
    if [ -n "$foreign" ]; then
      echo "$exe needs DLLs that Windows does not have:" $foreign >&2
      exit 1
    fi
    echo "$exe imports only:" $dlls
  done
done

echo "== process tests (Linux build)"
cmake -S . -B build/linux-for-wine -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTRA_WINDOWS_PROCESS_TESTS=ON
cmake --build build/linux-for-wine -j 2 --target zeltra_process_tests zeltra_windows_process_tests


echo "== process tests under Wine"
export ZELTRA_TOOL="$root/build/windows-x64/img_zeltra_bmp2csv.exe"
export ZELTRA_PREVIEW="$root/build/windows-x64/img_zeltra_csv2bmp.exe"
# The process tests expect UTF-8 on both streams. Windows gives that with UTF-8 as its
# ANSI and OEM code page (65001); Wine does so for a locale that has no ANSI code page
# of its own, such as Armenian.
ZELTRA_TOOL_LAUNCHER="/usr/bin/env LC_ALL=hy_AM.UTF-8 $wine" build/linux-for-wine/tests/zeltra_process_tests
# These choose their own code pages through LC_ALL.
ZELTRA_TOOL_LAUNCHER="$wine" build/linux-for-wine/tests/zeltra_windows_process_tests

echo "== windows: all tests passed"
