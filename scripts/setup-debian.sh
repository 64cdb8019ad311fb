#!/usr/bin/env bash
# Installs with apt what building and testing need on Debian 12: always CMake, Ninja,
# g++, GoogleTest, zlib, python3 and the font packages that the built-in fonts were made
# of (fonts-misaki, xfonts-shinonome, xfonts-ayu, xfonts-efont-unicode, xfonts-base), which
# the font readers' tests and the built-in fonts' check against them read, FreeType (with
# brotli, for WOFF2) and fontTools with brotli, which make and read the TrueType fixtures,
# and fonts-dotgothic16, an outline font drawn in dots; the picture libraries (libspng,
# libjpeg-turbo, giflib, libwebp) and Pillow, which writes the test pictures; with the
# groups named as arguments, what their suites use too:
#   windows   the mingw-w64 cross compilers, GoogleTest's source for them, Wine for the
#             64-bit and (multi-arch i386) the 32-bit programs, the locale sources, zlib;
#             then FreeType and brotli for them (scripts/third-party.sh)
#   fuzz      clang with its sanitizer and libFuzzer runtimes
#   bench     Google Benchmark, GNU time and libvips' vipsthumbnail, for the benchmarks
#   valgrind  valgrind, for the release build's memory check of the three programs
#   manpages  groff and mandoc, for the manual pages' lint tests
#   package   what CPack and the package checks run: dpkg-dev, binutils, lintian, man-db,
#             file, unzip (and the manpages group)
#   web       Emscripten, Node.js, npm, Chromium and a Japanese font; puppeteer-core in web/tests;
#             then FreeType, brotli and zlib for the page (scripts/third-party.sh)
# The third-party libraries are built from Debian's source packages: for them a deb-src
# entry beside Debian's deb one, and dpkg-dev, which unpacks the sources.
#   format    clang-format and git, for scripts/check-format.sh
#   x11fonts  the X11 font packages whose every font the x11_fonts suite reads
#   pictures  the picture libraries' own test pictures from their Debian source packages
#             (libpng's PNG Suite, libjpeg-turbo's, giflib's, libwebp's), which the
#             picture_suites suite fits (scripts/test-pictures.sh)
# Needs root or sudo when something is missing; installs nothing that is there already.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev zlib1g-dev python3
  fonts-misaki xfonts-shinonome xfonts-ayu xfonts-efont-unicode xfonts-base
  libfreetype-dev libbrotli-dev python3-fonttools python3-brotli fonts-dotgothic16
  libspng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev python3-pil)
i386=no
third_party=()
pictures=no
for group in "$@"; do
  case "$group" in
    windows)
      packages+=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 googletest wine64 wine32:i386 locales libz-mingw-w64-dev)
      i386=yes
      third_party+=(windows-x64 windows-x86)
      ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(libbenchmark-dev time libvips-tools) ;;
    valgrind) packages+=(valgrind) ;;
    manpages) packages+=(groff-base mandoc) ;;
    package) packages+=(dpkg-dev binutils lintian man-db file unzip groff-base mandoc) ;;
    web)
      packages+=(emscripten nodejs chromium fonts-ipafont-gothic)
      command -v npm >/dev/null || packages+=(npm)
      third_party+=(web)
      ;;
    format) packages+=(clang-format git) ;;
    x11fonts)
      packages+=(xfonts-base xfonts-intl-asian xfonts-intl-chinese xfonts-intl-chinese-big xfonts-intl-european
        xfonts-intl-japanese xfonts-intl-japanese-big xfonts-intl-phonetic xfonts-mplus xfonts-baekmuk xfonts-wqy)
      ;;
    pictures)
      packages+=(dpkg-dev libpng16-16 libjpeg62-turbo libgif7 libwebp7)
      pictures=yes
      ;;
    *) echo "unknown package group: $group" >&2; exit 2 ;;
  esac
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Wine's 32-bit loader is an i386 package: dpkg must know that architecture before apt
# can see it.
# The versions the third-party sources follow are those of Debian's own libraries.
[ ${#third_party[@]} -eq 0 ] ||
  packages+=(dpkg-dev libfreetype6 libbrotli1 zlib1g libspng0 libjpeg62-turbo libgif7 libwebp7)

updated=no
# apt-get source needs the source indexes: the same archive and suites as Debian's deb
# entries, in a file of their own.
debian_sources=/etc/apt/sources.list.d/debian.sources
source_entries=/etc/apt/sources.list.d/debian-src.sources
if { [ ${#third_party[@]} -gt 0 ] || [ "$pictures" = yes ]; } && [ -f "$debian_sources" ] && [ ! -f "$source_entries" ]; then
  sed 's/^Types: deb$/Types: deb-src/' "$debian_sources" | $sudo tee "$source_entries" >/dev/null
  $sudo apt-get update
  updated=yes
fi
if [ "$i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  $sudo apt-get update
  updated=yes
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$updated" = yes ] || $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The browser tests' pinned puppeteer-core (it drives the system's Chromium, never one of its own).
if [[ " $* " == *" web "* ]]; then
  web_tests="$(dirname "$0")/../web/tests"
  [ "$web_tests/node_modules/.package-lock.json" -nt "$web_tests/package-lock.json" ] ||
    (cd "$web_tests" && npm ci --no-audit --no-fund)
fi

# FreeType and what it needs, built once per version and toolchain (cached outside the clone).
[ ${#third_party[@]} -eq 0 ] || "$(dirname "$0")/third-party.sh" "${third_party[@]}"

# The picture libraries' test pictures, fetched once per version (cached outside the clone).
[ "$pictures" = no ] || "$(dirname "$0")/test-pictures.sh"
