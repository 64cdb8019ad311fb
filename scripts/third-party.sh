#!/usr/bin/env bash
# Builds the third-party libraries that the Windows programs and the browser page link
# statically, from Debian's own source packages, and caches them outside the clone. Linux
# links the same libraries dynamically from Debian's binary packages: the sources built
# here are the versions installed there, so every build draws the same.
#
#   scripts/third-party.sh [TARGET...]     builds what is not cached yet (default: all targets)
#   scripts/third-party.sh --prefix TARGET prints where TARGET's libraries are (builds nothing)
#
# Targets: windows-x64 (x86_64-w64-mingw32), windows-x86 (i686-w64-mingw32), web (Emscripten).
# Sources come only through `apt-get source`, which checks each .dsc against Debian's signed
# index and applies Debian's patches; scripts/setup-debian.sh adds the deb-src entries and
# the tools for its groups windows and web, then runs this for their targets. Each target's libraries go into one prefix,
#   ${XDG_CACHE_HOME:-~/.cache}/img_zeltra/third-party/TARGET-<source versions>-<toolchain>-<recipe>
# and TARGET beside it is a link to the one in use, which the toolchain files
# (cmake/third-party.cmake) put on CMake's search paths. A prefix is built in a temporary
# folder and renamed when complete, so an interrupted build leaves nothing that looks done.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The builds' jobs: the machine's cores, or ZELTRA_CORES on a machine shared with other work.
source "$root/scripts/cores.sh"

# The libraries, in build order. A library joins by a row here and a build_<name> function
# below (most: cmake_configure with its options, cmake_build, cmake --install). Columns,
# |-separated:
#   name          the library, also the name of its licence file in the prefix (licenses/NAME.txt)
#   source        Debian's source package, fetched with apt-get source
#   version of    the installed Debian package whose source version is built (what Linux uses)
#   targets       where it is built from source (a library missing from a target there
#                 comes from a Debian package for that target: zlib for mingw, in the table below)
#   licence       the licence files inside the source, space-separated (joined in that order)
libraries=(
  "zlib|zlib|zlib1g|web|LICENSE"
  "brotli|brotli|libbrotli1|windows-x64 windows-x86 web|LICENSE"
  "freetype|freetype|libfreetype6|windows-x64 windows-x86 web|docs/FTL.TXT"
  "libspng|libspng|libspng0|windows-x64 windows-x86 web|LICENSE"
  "libjpeg-turbo|libjpeg-turbo|libjpeg62-turbo|windows-x64 windows-x86 web|LICENSE.md README.ijg"
  "giflib|giflib|libgif7|windows-x64 windows-x86 web|COPYING"
  "libwebp|libwebp|libwebp7|windows-x64 windows-x86 web|COPYING"
)
# Libraries that a target takes from a Debian package instead: target|name|package|licence.
packaged=(
  "windows-x64|zlib|libz-mingw-w64-dev|/usr/share/doc/libz-mingw-w64-dev/copyright"
  "windows-x86|zlib|libz-mingw-w64-dev|/usr/share/doc/libz-mingw-w64-dev/copyright"
)
all_targets=(windows-x64 windows-x86 web)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/img_zeltra/third-party

fail() {
  echo "third-party: $*" >&2
  exit 1
}

# The Debian source version of an installed package (the first architecture's, all agree).
installed_source_version() {
  local version
  version=$(dpkg-query -W -f='${source:Version}\n' "$1" 2>/dev/null | head -n 1)
  [ -n "$version" ] || fail "$1 is not installed (scripts/setup-debian.sh windows or web installs it)"
  echo "$version"
}

# The C compiler of a target, as the project's toolchain files name it.
c_compiler() {
  case $1 in
    windows-x64) echo x86_64-w64-mingw32-gcc-posix ;;
    windows-x86) echo i686-w64-mingw32-gcc-posix ;;
    web) echo emcc ;;
    *) fail "unknown target: $1 (one of ${all_targets[*]})" ;;
  esac
}

toolchain_file() {
  case $1 in
    windows-x64) echo "$root/cmake/toolchains/mingw-w64-x86_64.cmake" ;;
    windows-x86) echo "$root/cmake/toolchains/mingw-w64-i686.cmake" ;;
    web) echo /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake ;;
  esac
}

# The toolchain file of the project's builds of a target (for the probe).
project_toolchain_file() {
  case $1 in
    web) echo "$root/cmake/toolchains/emscripten.cmake" ;;
    *) toolchain_file "$1" ;;
  esac
}

# The Debian package and version that installed a program: the toolchain's identity.
package_of() {
  local file package
  file=$(readlink -f "$(command -v "$1")") || fail "no $1: scripts/setup-debian.sh ${2:-windows} installs it"
  package=$(dpkg-query -S "$file" | head -n 1 | cut -d: -f1)
  echo "${package}_$(dpkg-query -W -f='${Version}' "$package")"
}

toolchain_id() {
  case $1 in
    web)
      # emcc and the clang it runs, as its configuration names it.
      local config=/usr/share/emscripten/.emscripten llvm suffix
      llvm=$(sed -n "s/^LLVM_ROOT *= *'\([^']*\)'.*/\1/p" "$config")
      suffix=$(sed -n "s/^LLVM_ADD_VERSION *= *'\([^']*\)'.*/-\1/p" "$config")
      echo "$(package_of emcc web)-$(package_of "$llvm/clang$suffix" web)"
      ;;
    *) package_of "$(c_compiler "$1")" windows ;;
  esac
}

# Fields of a row.
field() { cut -d'|' -f"$2" <<<"$1"; }

# The rows built from source for a target.
rows_of() {
  local row
  for row in "${libraries[@]}"; do
    [[ " $(field "$row" 4) " == *" $1 "* ]] && echo "$row"
  done
  return 0
}

# The cache entry's name: the target, every library's version, the toolchain, and a digest
# of this script without its comments (a changed recipe builds again, a changed comment not).
entry_name() {
  local target=$1 row name versions=""
  while IFS= read -r row; do
    versions+="-$(field "$row" 1)_$(installed_source_version "$(field "$row" 3)")"
  done < <(rows_of "$target")
  for row in "${packaged[@]}"; do
    [ "$(field "$row" 1)" = "$target" ] || continue
    versions+="-$(field "$row" 2)_$(dpkg-query -W -f='${Version}' "$(field "$row" 3)")"
  done
  name="$target$versions-$(toolchain_id "$target")-$(sed '/^[[:space:]]*#/d' "$0" | sha256sum | cut -c1-8)"
  # Epochs' colons and other characters file names are better without.
  echo "${name//[^A-Za-z0-9.+_-]/_}"
}

# Fetches and unpacks a source package into the current folder; prints its folder. The
# installed version; where the archive no longer serves it (a security update's pool that
# has moved on), the release's own version, said aloud.
fetch_source() {
  local source=$1 version=$2 release dir
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if ! apt-get source -q "$source=$version" >"fetch-$source.log" 2>&1; then
    rm -rf ./"$source"[-_]*
    apt-get source -q "$source/$release" >>"fetch-$source.log" 2>&1 || {
      cat "fetch-$source.log" >&2
      fail "cannot fetch the source of $source (is there a deb-src entry? scripts/setup-debian.sh third-party adds it)"
    }
    version=$(sed -n 's/^Version: //p' "$source"_*.dsc)
    echo "third-party: WARNING: the archive does not serve $source $2; building $release's $version" >&2
  fi
  dir=$(find . -maxdepth 1 -type d -name "$source-*" | head -n 1)
  [ -n "$dir" ] || fail "apt-get source $source unpacked nothing"
  # dpkg-source applies Debian's patches (format 3.0 quilt) and records them in .pc.
  if [ -f "$dir/debian/patches/series" ] && grep -q '^[^#]' "$dir/debian/patches/series"; then
    cmp -s <(grep '^[^#]' "$dir/debian/patches/series" | cut -d' ' -f1) "$dir/.pc/applied-patches" ||
      fail "$source: Debian's patches were not all applied"
  fi
  echo "$source $version" >>versions
  echo "$PWD/${dir#./}"
}

# CMake's configure of a source folder for the target, into a build folder.
cmake_configure() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(toolchain_file "$target")" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$build.log" 2>&1 || { cat "$build.log" >&2; fail "configuring $source failed"; }
}

# Builds (the named targets of) a configured build folder with the jobs above.
cmake_build() {
  local build=$1
  shift
  cmake --build "$build" -j "$zeltra_cores" ${1:+--target "$@"} >>"$build.log" 2>&1 ||
    { tail -n 40 "$build.log" >&2; fail "building $build failed"; }
}

# zlib's own configure makes the static library alone (its CMake build makes a shared one
# too, of the same name, which Emscripten cannot have beside it).
build_zlib() {
  (cd "$1" && CHOST= emconfigure ./configure --static --prefix="$prefix" >"$2.log" 2>&1 &&
    emmake make -j "$zeltra_cores" install >>"$2.log" 2>&1) || { tail -n 40 "$2.log" >&2; fail "building zlib failed"; }
}

# brotli's CMake installs nothing under Emscripten: its static libraries and headers are
# copied by hand, the same way for every target.
build_brotli() {
  cmake_configure "$1" "$2" -DBROTLI_DISABLE_TESTS=ON
  cmake_build "$2" brotlicommon-static brotlidec-static
  mkdir -p "$prefix/include/brotli" "$prefix/lib"
  cp "$1"/c/include/brotli/*.h "$prefix/include/brotli/"
  cp "$2/libbrotlicommon-static.a" "$2/libbrotlidec-static.a" "$prefix/lib/"
}

# CMake's options naming the target's static zlib: the page's from the prefix, Windows'
# from Debian's mingw-w64 package.
zlib_options() {
  case $target in
    windows-x64) echo -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a ;;
    windows-x86) echo -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a ;;
    *) echo -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" ;;
  esac
}

# The archiver beside a target's C compiler.
archiver() {
  case $1 in
    windows-x64) echo x86_64-w64-mingw32-ar ;;
    windows-x86) echo i686-w64-mingw32-ar ;;
    web) echo emar ;;
  esac
}

build_freetype() {
  local zlib
  read -r -a zlib <<<"$(zlib_options)"
  # The page draws one bit a dot, unhinted, and in colour never: its FreeType leaves out the
  # modules that such drawing never calls (the hinters, the anti-aliasing renderer, which
  # refuses one-bit drawing to the next, and those of SDF and SVG glyphs), so that its
  # linker drops their code. Every font driver stays: a file is refused as the programs'
  # FreeType refuses it.
  if [ "$target" = web ]; then
    local modules=$1/include/freetype/config/ftmodule.h lines
    lines=$(wc -l <"$modules")
    sed -i -E '/\<(autofit_module|pshinter_module|ft_smooth_renderer|ft_sdf_renderer|ft_bitmap_sdf_renderer|ft_svg_renderer)_class\>/d' \
      "$modules"
    [ $((lines - $(wc -l <"$modules"))) -eq 6 ] || fail "freetype: $modules does not list the six modules the page leaves out"
  fi
  # Its installed package has its users link zlib and brotli's decoder and common part after it.
  cmake_configure "$1" "$2" -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_BROTLI=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON "${zlib[@]}" \
    -DBROTLIDEC_INCLUDE_DIRS="$prefix/include" \
    -DBROTLIDEC_LIBRARIES="$prefix/lib/libbrotlidec-static.a;$prefix/lib/libbrotlicommon-static.a"
  cmake_build "$2"
  cmake --install "$2" >>"$2.log" 2>&1 || { tail -n 40 "$2.log" >&2; fail "installing freetype failed"; }
  # The installed package names the brotli libraries by the temporary path: made relative to
  # the package's own place, so the prefix works where it is renamed to.
  grep -rlF "$prefix" "$prefix/lib/cmake" | xargs sed -i "s|$prefix|\${_IMPORT_PREFIX}|g"
}

# libspng's static library alone, without its architecture-specific filters as Debian
# builds it; copied by hand (its CMake cannot leave out the shared library, which it would
# install too).
build_libspng() {
  local zlib
  read -r -a zlib <<<"$(zlib_options)"
  cmake_configure "$1" "$2" -DENABLE_OPT=OFF -DBUILD_EXAMPLES=OFF "${zlib[@]}"
  cmake_build "$2" spng_static
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$1/spng/spng.h" "$prefix/include/"
  cp "$2/libspng_static.a" "$prefix/lib/"
}

# libjpeg-turbo's libjpeg, the libjpeg 6.2 API as Debian's libjpeg62-turbo, static, without
# its SIMD: that needs nasm, and a build that found none would quietly differ.
build_libjpeg-turbo() {
  local sizes=()
  # Its check of the types' sizes runs a program, which Emscripten's cannot: wasm32's given.
  [ "$target" != web ] || sizes=(-DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4)
  cmake_configure "$1" "$2" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DWITH_SIMD=OFF \
    "${sizes[@]}"
  cmake_build "$2" jpeg-static
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$1/jpeglib.h" "$1/jmorecfg.h" "$1/jerror.h" "$2/jconfig.h" "$prefix/include/"
  cp "$2/libjpeg.a" "$prefix/lib/"
}

# giflib has a Makefile for Unix alone: its library's few files (the list of its
# Makefile's SOURCES, as Debian patches it) compiled here with its Makefile's flags.
build_giflib() {
  local cc file
  cc=$(c_compiler "$target")
  mkdir -p "$2" "$prefix/include" "$prefix/lib"
  for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    "$cc" -std=gnu99 -O2 -Wall -c "$1/$file.c" -o "$2/$file.o" >>"$2.log" 2>&1 ||
      { cat "$2.log" >&2; fail "building giflib failed"; }
  done
  "$(archiver "$target")" rcs "$prefix/lib/libgif.a" "$2"/*.o
  cp "$1/gif_lib.h" "$prefix/include/"
}

# libwebp and its demuxer (animated WebP), no tools; without threads in the page, which
# has none (its SIMD is off there by its own default).
build_libwebp() {
  local threads=ON
  [ "$target" != web ] || threads=OFF
  cmake_configure "$1" "$2" -DWEBP_USE_THREAD=$threads -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  cmake_build "$2" webp webpdemux
  mkdir -p "$prefix/include/webp" "$prefix/lib"
  cp "$1"/src/webp/*.h "$prefix/include/webp/"
  cp "$2/libwebp.a" "$2/libwebpdemux.a" "$prefix/lib/"
}

# Links tests/third-party/probe.c with the prefix as the project's builds find it, and runs
# it where this machine can without set-up (the page's under Node.js).
check_prefix() {
  local probe=$work/probe
  # Emscripten's linker runs Node.js with Debian's acorn, which is there.
  export NODE_PATH=/usr/share/nodejs
  cmake -S "$root/tests/third-party" -B "$probe" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(project_toolchain_file "$target")" \
    -DCMAKE_BUILD_TYPE=Release -DZELTRA_THIRD_PARTY_PREFIX="$prefix" >"$probe.log" 2>&1 &&
    cmake --build "$probe" >>"$probe.log" 2>&1 || { cat "$probe.log" >&2; fail "$target: the probe does not link"; }
  if [ "$target" = web ] && command -v node >/dev/null; then
    # This Emscripten's loader fetches the .wasm with Node's fetch unless told not to.
    [ "$(node --no-experimental-fetch "$probe/probe.js")" = ok ] || fail "$target: the probe does not run"
  fi
}

# Builds one target's prefix unless it is cached; links TARGET to it.
build_target() {
  target=$1
  local entry row name dir rows licences
  entry=$cache/$(entry_name "$target")
  if [ ! -d "$entry" ]; then
    echo "third-party: building $target into $entry"
    mkdir -p "$cache"
    # What a killed build left (a day is longer than any build takes).
    find "$cache" -maxdepth 1 -name ".building-$target.*" -mmin +1440 -exec rm -rf {} +
    work=$(mktemp -d "$cache/.building-$target.XXXXXX")
    # Removed whatever happens (work is global for the trap); a finished prefix has been
    # renamed out of it by then.
    trap 'rm -rf "$work"' EXIT
    prefix=$work/prefix
    mkdir -p "$prefix/licenses" "$work/src"
    mapfile -t rows < <(rows_of "$target")
    for row in "${rows[@]}"; do
      name=$(field "$row" 1)
      dir=$(cd "$work/src" && fetch_source "$(field "$row" 2)" "$(installed_source_version "$(field "$row" 3)")")
      "build_$name" "$dir" "$work/build-$name"
      # libjpeg-turbo's names the IJG licence, which its README.ijg holds.
      read -r -a licences <<<"$(field "$row" 5)"
      (cd "$dir" && cat "${licences[@]}") >"$prefix/licenses/$name.txt"
    done
    for row in "${packaged[@]}"; do
      [ "$(field "$row" 1)" = "$target" ] || continue
      cp "$(field "$row" 4)" "$prefix/licenses/$(field "$row" 2).txt"
      echo "$(field "$row" 3) $(dpkg-query -W -f='${Version}' "$(field "$row" 3)") (Debian's package)" >>"$work/src/versions"
    done
    cp "$work/src/versions" "$prefix/versions"
    check_prefix
    # Nothing here is for pkg-config or man, and nothing may name the temporary folder.
    rm -rf "$prefix/lib/pkgconfig" "$prefix/share"
    ! grep -rlF "$prefix" "$prefix" || fail "the files above name the temporary $prefix"
    mv -T "$prefix" "$entry" 2>/dev/null || [ -d "$entry" ] || fail "cannot rename $prefix to $entry"
    rm -rf "$work"
    trap - EXIT
  fi
  ln -sfn "$(basename "$entry")" "$cache/.$target.link"
  mv -T "$cache/.$target.link" "$cache/$target"
  echo "third-party: $target: $cache/$target -> $(basename "$entry")"
}

if [ "${1:-}" = --prefix ]; then
  [ $# = 2 ] || fail "usage: $0 --prefix TARGET"
  c_compiler "$2" >/dev/null
  echo "$cache/$2"
  exit 0
fi

[ $# -gt 0 ] || set -- "${all_targets[@]}"
for target in "$@"; do
  c_compiler "$target" >/dev/null
done
for target in "$@"; do
  build_target "$target"
done
