# Wine for the scripts that run the Windows programs (scripts/test-windows.sh,
# scripts/test-packages.sh), set up once: sourced by them from the top of the tree,
# never run. Needs `scripts/setup-debian.sh windows` (wine64, wine32:i386, locales).
#
# Sets WINEPREFIX (build/wine/prefix, the one the windows presets' tests use too),
# WINEDEBUG, LOCPATH, and zeltra_wine64 and zeltra_wine32, the loaders of the 64-bit
# and the 32-bit programs; boots the prefix and waits until it is complete, starts one
# wineserver that stays up for every run that follows (so that each start of a program
# is quick), starts a program under each locale the tests use, and stops the server
# when the sourcing script exits. A script with an EXIT trap of its own sets it
# before sourcing this file; its trap then runs after the server's stop.
#
# zeltra_wine32_runs is "yes" when 32-bit programs start here, else the reason they do
# not (a kernel without 32-bit support, as on some virtual machines, runs no 32-bit
# loader).

zeltra_wine64=/usr/lib/wine/wine64
zeltra_wine32=/usr/lib/wine/wine
zeltra_wineserver=/usr/lib/wine/wineserver
for zeltra_loader in "$zeltra_wine64" "$zeltra_wine32" "$zeltra_wineserver"; do
  [ -x "$zeltra_loader" ] || { echo "no $zeltra_loader: scripts/setup-debian.sh windows" >&2; exit 2; }
done

export WINEPREFIX="$PWD/build/wine/prefix"
export WINEDEBUG=-all
# Wine takes its code pages from LC_ALL and decodes arguments and file names in the
# Linux locale's character set, so the locales the tests ask for are compiled here,
# into the build tree, whether or not the system has them.
export LOCPATH="$PWD/build/wine/locale"
# The locales the tests run Wine in: Japanese (code page 932) and Western (1252) for
# tests/windows_process_test.cpp, Armenian (UTF-8) for the process tests
# (scripts/test-windows.sh); C.UTF-8 and the caller's own for the rest.
zeltra_wine_locales=(ja_JP.UTF-8 en_US.UTF-8 hy_AM.UTF-8)
mkdir -p "$LOCPATH" "$WINEPREFIX"
for zeltra_locale in "${zeltra_wine_locales[@]}"; do
  [ -d "$LOCPATH/$zeltra_locale" ] || localedef -i "${zeltra_locale%.UTF-8}" -f UTF-8 "$LOCPATH/$zeltra_locale"
done

zeltra_wine_stop() {
  "$zeltra_wineserver" -k 2>/dev/null || true
}
zeltra_previous_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
# shellcheck disable=SC2064 # the earlier trap is read now, once
trap "zeltra_wine_stop${zeltra_previous_trap:+; $zeltra_previous_trap}" EXIT

# The first start builds the prefix, which takes a while and talks on standard error.
# wineboot returns while the programs it started still write the prefix (its registry
# is saved when the server ends): a program started then, the first under a new locale
# above all, may fail to start. So the boot runs under a server of its own, which ends
# once all of them have, and only then does the lasting server start. Every time, not
# only the first: wineboot also brings a prefix up to date after Wine's own update,
# which otherwise the first test's start would do.
# A lasting server left by a run of this tree that was cut short would never end.
"$zeltra_wineserver" -k 2>/dev/null || true
"$zeltra_wine64" wineboot --init >/dev/null 2>&1
timeout 600 "$zeltra_wineserver" -w || { echo "wine-env: wineboot did not end in $WINEPREFIX" >&2; exit 2; }
for zeltra_file in system.reg user.reg userdef.reg drive_c/windows/system32/kernel32.dll; do
  [ -s "$WINEPREFIX/$zeltra_file" ] || { echo "wine-env: wineboot left no $zeltra_file in $WINEPREFIX" >&2; exit 2; }
done
"$zeltra_wineserver" -p

# One program started under each locale, before any test: the first start under a
# locale new to the prefix updates its registry. Run until it answers: a start that
# fails here is Wine's, never a program's of ours.
# zeltra_wine_ready LOADER: each locale answered, or the set-up fails.
zeltra_wine_ready() {
  local loader=$1 locale answer try
  for locale in "" C.UTF-8 "${zeltra_wine_locales[@]}"; do
    for try in 1 2 3; do
      answer=$(${locale:+env LC_ALL=$locale} "$loader" cmd.exe /c echo ready 2>/dev/null | tr -d '\r') || true
      [ "$answer" != ready ] || continue 2
      sleep "$try"
    done
    echo "wine-env: Wine could not start cmd.exe under the locale ${locale:-of the caller} ($loader, $WINEPREFIX)" >&2
    exit 2
  done
}
zeltra_wine_ready "$zeltra_wine64"

if zeltra_version=$("$zeltra_wine32" --version 2>&1) && [[ "$zeltra_version" == wine-* ]]; then
  zeltra_wine32_runs=yes
  zeltra_wine_ready "$zeltra_wine32"
else
  zeltra_wine32_runs="$zeltra_wine32 does not start on this kernel ($(head -n 1 <<<"$zeltra_version"))"
  # grep reads to the end: with -q it would stop early, and dmesg's broken pipe fail the test.
  if dmesg 2>/dev/null | grep -i 'ia-32 emulation off\|32-bit emulation disabled' >/dev/null; then
    zeltra_wine32_runs="this kernel has its 32-bit emulation off ($(uname -r))"
  fi
fi
