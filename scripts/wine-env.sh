# Wine for the scripts that run the Windows programs (scripts/test-windows.sh,
# scripts/test-packages.sh), set up once: sourced by them from the top of the tree,
# never run. Needs `scripts/setup-debian.sh windows` (wine64, wine32:i386, locales).
#
# Sets WINEPREFIX (build/wine/prefix, the one the windows presets' tests use too),
# WINEDEBUG, LOCPATH, and zeltra_wine64 and zeltra_wine32, the loaders of the 64-bit
# and the 32-bit programs; starts one wineserver that stays up for every run that
# follows (so that each start of a program is quick), boots the prefix, and stops the
# server when the sourcing script exits. A script with an EXIT trap of its own sets it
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
mkdir -p "$LOCPATH" "$WINEPREFIX"
for zeltra_locale in ja_JP en_US hy_AM; do
  [ -d "$LOCPATH/$zeltra_locale.UTF-8" ] || localedef -i "$zeltra_locale" -f UTF-8 "$LOCPATH/$zeltra_locale.UTF-8"
done

zeltra_wine_stop() {
  "$zeltra_wineserver" -k 2>/dev/null || true
}
zeltra_previous_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
# shellcheck disable=SC2064 # the earlier trap is read now, once
trap "zeltra_wine_stop${zeltra_previous_trap:+; $zeltra_previous_trap}" EXIT

# The first start builds the prefix, which takes a while and talks on standard error.
"$zeltra_wineserver" -p
"$zeltra_wine64" wineboot --init >/dev/null 2>&1

if zeltra_version=$("$zeltra_wine32" --version 2>&1) && [[ "$zeltra_version" == wine-* ]]; then
  zeltra_wine32_runs=yes
else
  zeltra_wine32_runs="$zeltra_wine32 does not start on this kernel ($(head -n 1 <<<"$zeltra_version"))"
  # grep reads to the end: with -q it would stop early, and dmesg's broken pipe fail the test.
  if dmesg 2>/dev/null | grep -i 'ia-32 emulation off\|32-bit emulation disabled' >/dev/null; then
    zeltra_wine32_runs="this kernel has its 32-bit emulation off ($(uname -r))"
  fi
fi
