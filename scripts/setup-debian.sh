#!/usr/bin/env bash
# Installs what building and testing need on Debian 12. Extra package groups:
#   windows  the mingw-w64 cross compilers, Wine and the locale sources, for the Windows build and its tests
#   fuzz     clang with its sanitizer and libFuzzer runtimes
#   bench    Google Benchmark and GNU time, for the benchmarks
set -euo pipefail

packages=(cmake ninja-build g++ googletest libgtest-dev)
for group in "$@"; do
  case "$group" in
    windows) packages+=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 locales) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(libbenchmark-dev time) ;;
    valgrind) packages+=(valgrind) ;;
    package) packages+=(lintian groff-base mandoc dpkg-dev binutils file unzip) ;;
    web) packages+=(emscripten nodejs chromium fonts-ipafont-gothic); command -v npm >/dev/null || packages+=(npm) ;;
    *) echo "unknown package group: $group" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The browser tests' pinned puppeteer-core (it drives the system's Chromium, never one of its own).
if [[ " $* " == *" web "* ]]; then
  web_tests="$(dirname "$0")/../web/tests"
  [ "$web_tests/node_modules/.package-lock.json" -nt "$web_tests/package-lock.json" ] ||
    (cd "$web_tests" && npm ci --no-audit --no-fund)
fi
