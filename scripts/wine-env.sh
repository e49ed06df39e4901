# Sourced by the scripts that run Windows programs under Wine. Sets the environment of every
# Wine run and offers the prefix and server helpers.
#
# Safety: a prefix maps Z: to the whole Linux file system by default, and the tests run as
# root. Every prefix made here loses that link (and every other link out of the prefix) at
# once, and qoz_wine_check_prefix refuses to run in a prefix that has one.

QOZ_ROOT="${QOZ_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="${WINEPREFIX:-$QOZ_ROOT/build/wine-prefix}"
export WINEARCH=win64
export WINEDEBUG=-all
export LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
QOZ_WINE=/usr/lib/wine/wine64

# Removes every link of the prefix's dosdevices that leads out of the prefix's own drive C:.
qoz_wine_cut_links() {
  local link target
  for link in "$WINEPREFIX"/dosdevices/*; do
    [ -L "$link" ] || continue
    target=$(readlink "$link")
    case "$target" in
      ../drive_c) ;;
      *) rm -f "$link" ;;
    esac
  done
}

# Fails when the prefix still reaches outside itself.
qoz_wine_check_prefix() {
  local link
  for link in "$WINEPREFIX"/dosdevices/*; do
    [ -L "$link" ] || continue
    if [ "$(readlink "$link")" != "../drive_c" ]; then
      echo "wine: refusing to run, $link leads out of the prefix" >&2
      return 1
    fi
  done
}

# Makes the prefix once (about 10 seconds), cuts its links and gives it fonts.
qoz_wine_make_prefix() {
  if [ ! -f "$WINEPREFIX/.qoz-ready" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$QOZ_WINE" wineboot -i >/dev/null 2>&1 || true
    "$WINESERVER" -w
    qoz_wine_cut_links
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    touch "$WINEPREFIX/.qoz-ready"
  fi
  qoz_wine_cut_links
  qoz_wine_check_prefix
}

# Starts a persistent wineserver for the prefix, so each program starts in a fraction of a
# second.
qoz_wine_start_server() {
  "$WINESERVER" -p
  "$QOZ_WINE" cmd /c exit >/dev/null 2>&1 || true
  qoz_wine_cut_links
}

# Ends the prefix's server and every program it runs.
qoz_wine_stop_server() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
}
