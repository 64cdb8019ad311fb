#!/usr/bin/env bash
# Makes the built-in fonts' sources (src/text/builtin/) from the Debian packages that
# hold them: installs the packages with apt-get, converts their files (scripts/
# import_fonts.py), writes the members' table that the C++ takes the families from
# (members.h, member_data.h), the list of fonts with each package's version and licence
# (FONTS.txt) and each package's copyright file (LICENSES/), then reads the sources back
# and compares every glyph with its font file (and, where pcf2bdf and python3-freetype
# are installed, the readers with theirs).
#   scripts/import-fonts.sh           install, convert, check
#   scripts/import-fonts.sh --check   only compare the sources in the tree with the files
# Needs root or sudo to install; python3 (standard library only) and clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

out=src/text/builtin
packages=(fonts-misaki xfonts-shinonome xfonts-ayu xfonts-efont-unicode xfonts-base)

check_only=no
case "${1:-}" in
  --check) check_only=yes ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$check_only" = yes ]; then
    echo "import-fonts: not installed: ${missing[*]}" >&2
    exit 1
  fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$check_only" = no ]; then
  rm -f "$out"/font_*.cpp
  python3 scripts/import_fonts.py generate "$out"
  # The generated sources as the tree's format wants them (a check: they are written so).
  clang-format --dry-run -Werror "$out"/*.cpp "$out"/*.h
  # What the page carries: the stored bytes, raw and gzip-compressed.
  python3 scripts/import_fonts.py sizes "$out"
fi
python3 scripts/import_fonts.py check "$out"
# The readers themselves against others, where Debian's pcf2bdf is installed (and,
# for the TrueType strike, python3-freetype: Debian's own python3 sees it).
if command -v pcf2bdf >/dev/null; then
  python=python3
  [ -x /usr/bin/python3 ] && python=/usr/bin/python3
  "$python" scripts/import_fonts.py crosscheck
fi
