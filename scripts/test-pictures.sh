#!/usr/bin/env bash
# Fetches the picture libraries' own test pictures from their Debian source packages, once
# per version, for the picture_suites test (tests/picture_suites_test.cpp), which fits or
# refuses every one of them:
#   libpng1.6      contrib/pngsuite   the PNG Suite (every colour type, depth, interlace; broken files)
#   libjpeg-turbo  testimages         baseline, progressive, arithmetic, 12-bit JPEGs (and BMPs)
#   giflib         pic, tests         GIFs, interlaced and transparent
#   libwebp        examples           test.webp
# Each source package's folders go into ${XDG_CACHE_HOME:-~/.cache}/img_zeltra/pictures/
# SOURCE-VERSION (the version of the installed package named below: what Linux decodes with;
# its file `version` says which was fetched), and pictures/SOURCE beside it is a link to the one in use, which tests/CMakeLists.txt
# looks for. Sources come through `apt-get source` (a deb-src entry: scripts/setup-debian.sh
# pictures adds it and runs this); a folder is filled in a temporary one and renamed when
# complete, so an interrupted fetch leaves nothing that looks done.
#
#   scripts/test-pictures.sh           fetches what is not cached yet
#   scripts/test-pictures.sh --dir     prints where the links are (fetches nothing)
set -euo pipefail

# source package|installed package whose source version is fetched|its picture folders
suites=(
  "libpng1.6|libpng16-16|contrib/pngsuite"
  "libjpeg-turbo|libjpeg62-turbo|testimages"
  "giflib|libgif7|pic tests"
  "libwebp|libwebp7|examples"
)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/img_zeltra/pictures

fail() {
  echo "test-pictures: $*" >&2
  exit 1
}

if [ "${1:-}" = --dir ]; then
  echo "$cache"
  exit 0
fi
[ $# = 0 ] || fail "usage: $0 [--dir]"

field() { cut -d'|' -f"$2" <<<"$1"; }

mkdir -p "$cache"
for suite in "${suites[@]}"; do
  source=$(field "$suite" 1)
  version=$(dpkg-query -W -f='${source:Version}\n' "$(field "$suite" 2)" 2>/dev/null | head -n 1)
  [ -n "$version" ] || fail "$(field "$suite" 2) is not installed (scripts/setup-debian.sh installs it)"
  entry=$cache/$source-${version//[^A-Za-z0-9.+_-]/_}
  if [ ! -d "$entry" ]; then
    echo "test-pictures: fetching $source $version into $entry"
    # What a killed fetch left (a day is longer than any fetch takes).
    find "$cache" -maxdepth 1 -name ".fetching-$source.*" -mmin +1440 -exec rm -rf {} +
    work=$(mktemp -d "$cache/.fetching-$source.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # The installed version; where the archive no longer serves it (a security update's
    # pool that has moved on), the release's own, said aloud (as scripts/third-party.sh does).
    fetched=$version
    if ! (cd "$work" && apt-get source -q "$source=$version" >fetch.log 2>&1); then
      release=$(. /etc/os-release && echo "$VERSION_CODENAME")
      rm -rf "${work:?}"/"$source"[-_]*
      (cd "$work" && apt-get source -q "$source/$release" >>fetch.log 2>&1) ||
        { cat "$work/fetch.log" >&2; fail "cannot fetch the source of $source (is there a deb-src entry?)"; }
      fetched=$(sed -n 's/^Version: //p' "$work/$source"_*.dsc)
      echo "test-pictures: WARNING: the archive does not serve $source $version; took $release's $fetched" >&2
    fi
    dir=$(find "$work" -maxdepth 1 -type d -name "$source-*" | head -n 1)
    [ -n "$dir" ] || fail "apt-get source $source unpacked nothing"
    mkdir "$work/pictures"
    echo "$source $fetched" >"$work/pictures/version"
    read -r -a folders <<<"$(field "$suite" 3)"
    for folder in "${folders[@]}"; do
      [ -d "$dir/$folder" ] || fail "$source $version has no $folder"
      mkdir -p "$work/pictures/$(dirname "$folder")"
      cp -r "$dir/$folder" "$work/pictures/$folder"
    done
    mv -T "$work/pictures" "$entry" 2>/dev/null || [ -d "$entry" ] || fail "cannot rename to $entry"
    rm -rf "$work"
    trap - EXIT
  fi
  ln -sfn "$(basename "$entry")" "$cache/.$source.link"
  mv -T "$cache/.$source.link" "$cache/$source"
  echo "test-pictures: $source: $cache/$source -> $(basename "$entry")"
done
