#!/usr/bin/env bash
# Builds the Windows executables with Debian's mingw-w64 (presets windows-x64 and
# windows-x86) and tests both under Wine: their unit tests (ctest through Wine's
# 64-bit and 32-bit loaders), and the process tests of a Linux build (preset
# linux-for-wine) run against each one's programs: among them img_zeltra_text.exe given
# Japanese messages and file names that the ANSI code page cannot hold, whose pictures
# and display data must be the native program's, byte for byte. Installs what it needs
# with `scripts/setup-debian.sh windows`.
#
# A kernel without 32-bit support (some virtual machines) starts no 32-bit program,
# Wine's loader included: there the 32-bit build is compiled and checked but not run,
# which the script says at the end. ZELTRA_REQUIRE_WIN32=1 makes that a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# zeltra_cores, and ctest on all of them.
source scripts/cores.sh

scripts/setup-debian.sh windows
# WINEPREFIX, WINEDEBUG, LOCPATH, the loaders, one wineserver for all the runs below.
source scripts/wine-env.sh

arches=(x64 x86)
runs=(x64)
not_run=""
if [ "$zeltra_wine32_runs" = yes ]; then
  runs+=(x86)
elif [ "${ZELTRA_REQUIRE_WIN32:-0}" = 1 ]; then
  echo "test-windows: the 32-bit programs cannot run here: $zeltra_wine32_runs" >&2
  exit 1
else
  not_run="NOT RUN here: the 32-bit tests under Wine, for $zeltra_wine32_runs"
  echo "== $not_run"
fi

# Configure, build and test under Wine, one workflow each.
for arch in "${arches[@]}"; do
  echo "== windows-$arch"
  if [[ " ${runs[*]} " == *" $arch "* ]]; then
    cmake --workflow --preset "windows-$arch"
  else
    cmake --preset "windows-$arch"
    cmake --build --preset "windows-$arch"
  fi
done

# Each executable must start from its folder alone: system DLLs only.
mapfile -t programs <build/windows-x64/zeltra_programs.txt
for arch in "${arches[@]}"; do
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

# FreeType and what it needs and the picture libraries (scripts/third-party.sh), found and
# linked as the programs find them, and run under Wine: tests/third-party's probe.
for arch in "${arches[@]}"; do
  case $arch in x64) triplet=x86_64 wine=$zeltra_wine64 ;; x86) triplet=i686 wine=$zeltra_wine32 ;; esac
  probe=build/windows-$arch/third-party-probe
  cmake -S tests/third-party -B "$probe" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$triplet.cmake" >/dev/null
  cmake --build "$probe" >/dev/null
  if [[ " ${runs[*]} " == *" $arch "* ]]; then
    [ "$("$wine" "$probe/probe.exe" | tr -d '\r')" = ok ] || { echo "test-windows: the $arch probe of the libraries failed" >&2; exit 1; }
    echo "FreeType, zlib, brotli, libspng, libjpeg, giflib and libwebp answer under Wine ($arch)"
  fi
done

echo "== process tests (Linux build)"
cmake --preset linux-for-wine
cmake --build --preset linux-for-wine

# sharded LAUNCHER PROGRAM: the GoogleTest program in a shard a core, all at once (a start
# of Wine takes about half a second, most of a process test's time), through LAUNCHER;
# each shard's log shown where it failed, else its count of tests.
sharded() {
  local launcher=$1 program=$2 shard failed=0 pids=() log
  log=build/linux-for-wine/$(basename "$program")
  for ((shard = 0; shard < zeltra_cores; shard++)); do
    GTEST_TOTAL_SHARDS=$zeltra_cores GTEST_SHARD_INDEX=$shard ZELTRA_TOOL_LAUNCHER=$launcher \
      "$program" >"$log.$shard.log" 2>&1 &
    pids+=($!)
  done
  for ((shard = 0; shard < zeltra_cores; shard++)); do
    if wait "${pids[shard]}"; then
      # shellcheck disable=SC2046 # the counts on one line
      echo "shard $shard:" $(sed -n 's/^\[ *\(PASSED\|SKIPPED\) *\] \([0-9]*\) tests\{0,1\}.*/\2 \1/p' "$log.$shard.log")
    else
      cat "$log.$shard.log"
      failed=1
    fi
  done
  [ "$failed" = 0 ] || { echo "test-windows: $program failed under $launcher" >&2; exit 1; }
}

for arch in "${runs[@]}"; do
  echo "== process tests under Wine: windows-$arch"
  case $arch in x64) wine=$zeltra_wine64 ;; x86) wine=$zeltra_wine32 ;; esac
  export ZELTRA_TOOL="$root/build/windows-$arch/img_zeltra_bmp2csv.exe"
  export ZELTRA_PREVIEW="$root/build/windows-$arch/img_zeltra_csv2bmp.exe"
  export ZELTRA_FIT="$root/build/windows-$arch/img_zeltra_fit.exe"
  export ZELTRA_TEXT="$root/build/windows-$arch/img_zeltra_text.exe"
  # The process tests expect UTF-8 on both streams. Windows gives that with UTF-8 as its
  # ANSI and OEM code page (65001); Wine does so for a locale that has no ANSI code page
  # of its own, such as Armenian.
  sharded "/usr/bin/env LC_ALL=hy_AM.UTF-8 $wine" build/linux-for-wine/tests/zeltra_process_tests
  # These choose their own code pages through LC_ALL, and compare the text program with
  # the native one of the Linux build.
  sharded "$wine" build/linux-for-wine/tests/zeltra_windows_process_tests
done

if [ -n "$not_run" ]; then
  echo "== windows: the tests of ${runs[*]} passed; $not_run"
else
  echo "== windows: all tests passed (${runs[*]})"
fi
