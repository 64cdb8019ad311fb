#!/usr/bin/env bash
# Makes the packages with CPack and checks them as a user gets them: the Debian package
# (its files, its control fields, lintian, its programs unpacked and run against the
# build tree's) and the Windows zips (their files, README.txt, the 64-bit and the
# 32-bit programs run under Wine, set up by scripts/wine-env.sh, and compared with the
# Linux build's output; ZELTRA_REQUIRE_WIN32 as for scripts/test-windows.sh). Every
# package ships the browser page, built here first with the web preset and named to the
# package builds (ZELTRA_WEB_PAGE): the page in each must be the built one, byte for
# byte, and must start in headless Chromium. scripts/test.sh runs it after the default
# and Windows builds; what is not built yet is built here. Installs what it needs with
# `scripts/setup-debian.sh package windows web`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# zeltra_cores, and ctest on all of them.
source scripts/cores.sh

scripts/setup-debian.sh package windows web

fail() {
  echo "test-packages: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

packages=build/packages
rm -rf "$packages"

# The page comes from its own build (Emscripten): the packages take it as it is built.
echo "== the browser page (web preset)"
cmake --preset web >/dev/null
cmake --build --preset web
page=$root/build/web/img_zeltra.html
[ -f "$page" ] || fail "the web preset made no $page"

# Without the page a package is refused before anything goes into it.
cmake -S . -B "$work/no-page" -G Ninja -DZELTRA_BUILD_TESTS=OFF >/dev/null
if cpack --config "$work/no-page/CPackConfig.cmake" -B "$work/no-page/packages" >"$work/no-page.log" 2>&1; then
  fail "cpack made a package without ZELTRA_WEB_PAGE"
fi
grep -q "ZELTRA_WEB_PAGE" "$work/no-page.log" || fail "cpack without the page says: $(cat "$work/no-page.log")"

echo "== deb"
cmake --preset default -DZELTRA_WEB_PAGE="$page" >/dev/null
cmake --build --preset default
# The programs, as CMake's ZELTRA_PROGRAMS lists them.
mapfile -t programs <build/default/zeltra_programs.txt
# Checked against the programs we ship, so that one dropped from that list is noticed.
[ "${programs[*]}" = "img_zeltra_bmp2csv img_zeltra_csv2bmp img_zeltra_fit img_zeltra_text" ] ||
  fail "build/default/zeltra_programs.txt lists ${programs[*]}"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/default/CPackConfig.cmake)
[ -n "$version" ] || fail "no CPACK_PACKAGE_VERSION in build/default/CPackConfig.cmake"
changelog_version=$(sed -n '1s/^img-zeltra (\([^)]*\)).*/\1/p' packaging/changelog)
[ "$changelog_version" = "$version" ] ||
  fail "packaging/changelog starts with version $changelog_version; the project is $version"
cpack --preset deb
deb=$packages/img-zeltra_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack made no $deb"

# The built-in fonts' licence files, as the tree has them.
fonts=src/text/builtin
mapfile -t font_licences < <(cd "$fonts/LICENSES" && ls -- *.copyright)
[ ${#font_licences[@]} -gt 0 ] || fail "no licence files in $fonts/LICENSES"

# Exactly these files, owned by root, with the usual modes.
expected=$(
  echo "drwxr-xr-x ./usr/"
  echo "drwxr-xr-x ./usr/bin/"
  printf -- '-rwxr-xr-x ./usr/bin/%s\n' "${programs[@]}"
  echo "drwxr-xr-x ./usr/share/
drwxr-xr-x ./usr/share/bash-completion/
drwxr-xr-x ./usr/share/bash-completion/completions/"
  printf -- '-rw-r--r-- ./usr/share/bash-completion/completions/%s\n' "${programs[@]}"
  echo "drwxr-xr-x ./usr/share/doc/
drwxr-xr-x ./usr/share/doc/img-zeltra/
-rw-r--r-- ./usr/share/doc/img-zeltra/LICENSE
-rw-r--r-- ./usr/share/doc/img-zeltra/README.md
-rw-r--r-- ./usr/share/doc/img-zeltra/changelog.gz
-rw-r--r-- ./usr/share/doc/img-zeltra/copyright
drwxr-xr-x ./usr/share/doc/img-zeltra/fonts/
-rw-r--r-- ./usr/share/doc/img-zeltra/fonts/FONTS.txt
drwxr-xr-x ./usr/share/doc/img-zeltra/fonts/LICENSES/"
  printf -- '-rw-r--r-- ./usr/share/doc/img-zeltra/fonts/LICENSES/%s\n' "${font_licences[@]}"
  echo "drwxr-xr-x ./usr/share/img-zeltra/
-rw-r--r-- ./usr/share/img-zeltra/img_zeltra.html
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man1/"
  printf -- '-rw-r--r-- ./usr/share/man/man1/%s.1.gz\n' "${programs[@]}"
)
listing=$(dpkg-deb -c "$deb")
if ! diff -u <(echo "$expected") <(awk '{ print $1, $6 }' <<<"$listing"); then
  fail "$deb holds other files than expected (above: - expected, + found)"
fi
awk '$2 != "root/root" { bad = 1; print } END { exit bad }' <<<"$listing" || fail "files not owned by root/root in $deb"

for field in Package Version Architecture Maintainer Section Priority Depends Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "$deb has no $field field"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb is not version $version"
dpkg-deb -f "$deb" Depends | grep -q '^libc6 (>= ' || fail "Depends of $deb: $(dpkg-deb -f "$deb" Depends)"

dpkg-deb -x "$deb" "$work/deb"
# A program that links one of Debian's libraries makes the package depend on its package,
# as dpkg-shlibdeps computes it (which libraries each program may need: needed_libraries
# in ctest): each shared library, then its package.
needed=$(readelf -d "$work"/deb/usr/bin/* | grep '(NEEDED)')
for library in libfreetype.so.6:libfreetype6 libspng.so.0:libspng0 libjpeg.so.62:libjpeg62-turbo libgif.so.7:libgif7 \
  libwebp.so.7:libwebp7 libwebpdemux.so.2:libwebpdemux2; do
  if grep -qF "[${library%%:*}]" <<<"$needed"; then
    dpkg-deb -f "$deb" Depends | grep -q "${library#*:} (>= " ||
      fail "Depends of $deb lacks ${library#*:}: $(dpkg-deb -f "$deb" Depends)"
  fi
done
cmp "$work/deb/usr/share/img-zeltra/img_zeltra.html" "$page" || fail "the page in $deb is not the one built"
doc=$work/deb/usr/share/doc/img-zeltra
cmp "$doc/fonts/FONTS.txt" "$fonts/FONTS.txt" || fail "fonts/FONTS.txt in $deb is not the tree's"
for licence in "${font_licences[@]}"; do
  cmp "$doc/fonts/LICENSES/$licence" "$fonts/LICENSES/$licence" || fail "fonts/LICENSES/$licence in $deb is not the tree's"
done
# Debian's copyright file covers every font source of the tree, each with its licence
# (a Files: stanza's paths run on over its continuation lines).
for font in "$fonts"/font_*.cpp; do
  awk -v file="$font" '
    /^Files:/ { files = 1; $1 = "" }
    /^[^ ]/ && !/^Files:/ { files = 0 }
    files { for (i = 1; i <= NF; ++i) if ($i == file) found = 1 }
    END { exit !found }' "$doc/copyright" || fail "the copyright file of $deb has no Files: stanza for $font"
done
# ... and the licences of the libraries that the page has built in (the Linux programs
# link Debian's own): each licence of the page's prefix, in the copyright file's form.
libraries=$(scripts/third-party.sh --prefix web)
copyright=$(cat "$doc/copyright")
for licence in "$libraries"/licenses/*.txt; do
  [[ $copyright == *"$(sed 's/[[:space:]]*$//; s/^$/./; s/^/ /' "$licence")"* ]] ||
    fail "the copyright file of $deb lacks ${licence##*/}"
done
for program in "${programs[@]}"; do
  file "$work/deb/usr/bin/$program" | grep -q ', stripped' || fail "$program in $deb is not stripped"
done
# gzip -9n: no file name, no time stamp, best compression.
for gz in "$work"/deb/usr/share/man/man1/*.gz "$work/deb/usr/share/doc/img-zeltra/changelog.gz"; do
  header=$(od -An -tx1 -N10 "$gz" | tr -d ' \n')
  [ "${header:6:10}" = "0000000000" ] && [ "${header:16:2}" = "02" ] || fail "$gz is not compressed with gzip -9n"
done
for manual in "$work"/deb/usr/share/man/man1/*.1.gz; do
  warnings=$(zcat "$manual" | groff -k -K utf-8 -Tutf8 -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $manual: $warnings"
  lexgrog "$manual" >/dev/null || fail "no NAME line that whatis can read in $manual"
  zcat "$manual" | grep -q '^\.I /usr/share/img-zeltra/img_zeltra\.html$' || fail "$manual does not name the browser page"
done

# The completions as bash-completion loads them from the package: names, words, paths.
for program in "${programs[@]}"; do
  bash tests/packaging/completion_test.sh "$work/deb/usr/share/bash-completion/completions/$program" "$program" ||
    fail "the bash completion of $program in $deb"
done

echo "== lintian"
lintian --fail-on error,warning --info --pedantic "$deb"

echo "== the packaged programs against the build tree's"
cp samples/banner.bmp "$work/banner.bmp"
(
  cd "$work"
  tree=$root/build/default
  "$work/deb/usr/bin/img_zeltra_bmp2csv" i=banner.bmp o=deb.csv
  "$tree/img_zeltra_bmp2csv" i=banner.bmp o=tree.csv
  cmp deb.csv tree.csv
  for style in led pixel; do
    "$work/deb/usr/bin/img_zeltra_csv2bmp" i=deb.csv o="deb.$style.bmp" style=$style
    "$tree/img_zeltra_csv2bmp" i=tree.csv o="tree.$style.bmp" style=$style
    cmp "deb.$style.bmp" "tree.$style.bmp"
  done
  # The pixel picture converts back to the same display data.
  "$work/deb/usr/bin/img_zeltra_bmp2csv" i=deb.pixel.bmp o=back.csv
  cmp back.csv tree.csv
  "$work/deb/usr/bin/img_zeltra_csv2bmp" >deb.usage
  "$tree/img_zeltra_csv2bmp" >tree.usage
  cmp deb.usage tree.usage
  grep -q "Ver$version" deb.usage || fail "the preview program's usage screen does not show version $version"
  # The fitted picture, and what the sign shows of it: the pixel picture of its display data.
  "$work/deb/usr/bin/img_zeltra_fit" i=banner.bmp o=deb.fit.bmp size=128x16 colours=diffuse
  "$tree/img_zeltra_fit" i=banner.bmp o=tree.fit.bmp size=128x16 colours=diffuse
  cmp deb.fit.bmp tree.fit.bmp
  "$work/deb/usr/bin/img_zeltra_bmp2csv" i=deb.fit.bmp o=fit.csv
  "$work/deb/usr/bin/img_zeltra_csv2bmp" i=fit.csv o=fit.pixel.bmp style=pixel
  cmp fit.pixel.bmp tree.fit.bmp
  "$work/deb/usr/bin/img_zeltra_fit" >deb.fit.usage
  "$tree/img_zeltra_fit" >tree.fit.usage
  cmp deb.fit.usage tree.fit.usage
  grep -q "Ver$version" deb.fit.usage || fail "the fitting program's usage screen does not show version $version"
  # A message in the built-in fonts, and its display data as the converter makes them.
  "$work/deb/usr/bin/img_zeltra_text" "text={red}営業中{/} OPEN" o=deb.text.bmp csv=deb.text.csv
  "$tree/img_zeltra_text" "text={red}営業中{/} OPEN" o=tree.text.bmp csv=tree.text.csv
  cmp deb.text.bmp tree.text.bmp
  cmp deb.text.csv tree.text.csv
  "$work/deb/usr/bin/img_zeltra_bmp2csv" i=deb.text.bmp o=text.back.csv
  cmp text.back.csv tree.text.csv
  "$work/deb/usr/bin/img_zeltra_text" >deb.text.usage
  "$tree/img_zeltra_text" >tree.text.usage
  cmp deb.text.usage tree.text.usage
  grep -q "Ver$version" deb.text.usage || fail "the text program's usage screen does not show version $version"
)
echo "$deb: files, fields, lintian and programs checked"

for preset in windows-x64 windows-x86; do
  echo "== $preset zip"
  case $preset in
    windows-x64) system=win64 kind='PE32+ executable (console) x86-64' ;;
    windows-x86) system=win32 kind='PE32 executable (console) Intel 80386' ;;
  esac
  cmake --preset "$preset" -DZELTRA_WEB_PAGE="$page" >/dev/null
  cmake --build --preset "$preset"
  cpack --preset "$preset"
  zip=$packages/img_zeltra-$version-$system.zip
  [ -f "$zip" ] || fail "cpack made no $zip"
  unzip -l "$zip"
  expected=$(printf '%s\n' FONT-LICENSES.txt LIBRARY-LICENSES.txt LICENSE.txt README.txt img_zeltra.html \
    "${programs[@]/%/.exe}" | LC_ALL=C sort)
  if ! diff -u <(echo "$expected") <(unzip -Z1 "$zip" | LC_ALL=C sort); then
    fail "$zip holds other files than expected (above: - expected, + found)"
  fi
  unzip -q -d "$work/$system" "$zip"
  for program in "${programs[@]}"; do
    file "$work/$system/$program.exe" | grep -qF "$kind" || fail "$program.exe in $zip: $(file -b "$work/$system/$program.exe")"
  done
  cmp "$work/$system/img_zeltra.html" "$page" || fail "the page in $zip is not the one built"
  # Notepad's form: UTF-8 with a byte-order mark, every line ended by CR LF.
  for text in README.txt LICENSE.txt FONT-LICENSES.txt LIBRARY-LICENSES.txt; do
    if grep -qv $'\r$' "$work/$system/$text" ||
       [ "$(tail -c 2 "$work/$system/$text" | od -An -tx1 | tr -d ' \n')" != "0d0a" ]; then
      fail "$text in $zip has a line that does not end with CR LF"
    fi
  done
  for text in README.txt FONT-LICENSES.txt LIBRARY-LICENSES.txt; do
    [ "$(head -c 3 "$work/$system/$text" | od -An -tx1 | tr -d ' \n')" = "efbbbf" ] ||
      fail "$text in $zip does not start with a UTF-8 byte-order mark"
  done
  # The fonts' table and every licence file, whole, in the one text.
  font_text=$(tr -d '\r' <"$work/$system/FONT-LICENSES.txt")
  for licence in FONTS.txt "${font_licences[@]/#/LICENSES/}"; do
    [[ $font_text == *"$(cat "$fonts/$licence")"* ]] || fail "FONT-LICENSES.txt in $zip lacks $licence"
  done
  # The libraries' sources and every licence of their prefix, whole, in the other.
  libraries=$(scripts/third-party.sh --prefix "$preset")
  library_text=$(tr -d '\r' <"$work/$system/LIBRARY-LICENSES.txt")
  for licence in versions "$libraries"/licenses/*.txt; do
    [[ $library_text == *"$(cat "$libraries/${licence#"$libraries"/}")"* ]] ||
      fail "LIBRARY-LICENSES.txt in $zip lacks ${licence##*/}"
  done
  [[ $library_text == *"FreeType Project LICENSE"* ]] || fail "LIBRARY-LICENSES.txt in $zip lacks the FreeType License"
  for name in img_zeltra.html FONT-LICENSES.txt LIBRARY-LICENSES.txt; do
    grep -q "^  $name " "$work/$system/README.txt" || fail "README.txt in $zip does not say what $name is"
  done
  head -n 1 "$work/$system/README.txt" | grep -q "img_zeltra $version for Windows" ||
    fail "README.txt in $zip does not name version $version"
done

# The page as each package has it, opened as a user opens it: from the disk.
echo "== the packaged pages in headless Chromium"
node tests/packaging/page_opens.mjs "$work/deb/usr/share/img-zeltra/img_zeltra.html" \
  "$work/win64/img_zeltra.html" "$work/win32/img_zeltra.html" || fail "a packaged page does not start"

# A user's Windows: only the zip's own files, nothing from the build tree. Wine's
# set-up (WINEPREFIX, one wineserver, the loaders) as for scripts/test-windows.sh,
# with its check that this kernel runs 32-bit programs at all.
source scripts/wine-env.sh
not_run=""
for system in win64 win32; do
  case $system in
    win64) wine=$zeltra_wine64 ;;
    win32)
      wine=$zeltra_wine32
      if [ "$zeltra_wine32_runs" != yes ]; then
        [ "${ZELTRA_REQUIRE_WIN32:-0}" != 1 ] || fail "the 32-bit programs cannot run here: $zeltra_wine32_runs"
        not_run="NOT RUN here: the 32-bit zip's programs under Wine, for $zeltra_wine32_runs"
        echo "== $not_run"
        continue
      fi
      ;;
  esac
  echo "== the $system zip's programs under Wine"
  (
    cd "$work/$system"
    cp ../banner.bmp .
    "$wine" "$work/$system/img_zeltra_bmp2csv.exe" i=banner.bmp o=win.csv
    cmp win.csv ../tree.csv
    for style in led pixel; do
      "$wine" "$work/$system/img_zeltra_csv2bmp.exe" i=win.csv o="win.$style.bmp" style=$style
      cmp "win.$style.bmp" "../tree.$style.bmp"
    done
    "$wine" "$work/$system/img_zeltra_fit.exe" i=banner.bmp o=win.fit.bmp size=128x16 colours=diffuse
    cmp win.fit.bmp ../tree.fit.bmp
    "$wine" "$work/$system/img_zeltra_text.exe" "text={red}営業中{/} OPEN" o=win.text.bmp csv=win.text.csv
    cmp win.text.bmp ../tree.text.bmp
    cmp win.text.csv ../tree.text.csv
  )
done
[ -z "$not_run" ] || echo "== packages: $not_run"
echo "== packages: all checks passed ($packages)"
