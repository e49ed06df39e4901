# Sourced by the scripts that run Windows programs under Wine. Sets the environment of every
# Wine run and offers the prefix and server helpers.
#
# Safety: a prefix maps Z: to the whole Linux file system by default and links the user's
# shell folders to the Linux home folder, and the tests run as root. Every prefix made here
# loses every link that leads out of it at once, and qoz_wine_check_prefix refuses to run in
# a prefix that still has one.

QOZ_ROOT="${QOZ_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEPREFIX="${WINEPREFIX:-$QOZ_ROOT/build/wine-prefix}"
export WINEARCH=win64
export WINEDEBUG=-all
export LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
QOZ_WINE=/usr/lib/wine/wine64

# The prefix's real path, for telling links that stay inside it from those that lead out.
qoz_wine_prefix_path() {
  (cd "$WINEPREFIX" && pwd -P)
}

# Prints every link under the prefix (dosdevices and drive_c alike) that leads outside it,
# dangling links included.
qoz_wine_outside_links() {
  local prefix link target
  prefix=$(qoz_wine_prefix_path) || return 0
  while IFS= read -r -d '' link; do
    target=$(readlink -m "$link")
    case "$target" in
      "$prefix"/*) ;;
      *) printf '%s\n' "$link" ;;
    esac
  done < <(find "$prefix" -type l -print0 2>/dev/null)
}

# Seals the prefix: wineboot links Z: (and the serial ports) to the Linux machine and the
# user's shell folders (Documents, Desktop, Downloads, Music, Pictures, Videos, Templates) to
# the Linux home folder. A device link goes; a link inside drive_c becomes an empty folder of
# its own, so the program finds the shell folder it expects and nothing it may delete is
# outside the prefix. Wine re-creates some of these links when its server starts, so this
# runs again before each run.
qoz_wine_cut_links() {
  local prefix link
  prefix=$(qoz_wine_prefix_path) || return 0
  while IFS= read -r link; do
    [ -n "$link" ] || continue
    rm -f "$link"
    case "$link" in
      "$prefix"/dosdevices/*) ;;
      *) mkdir -p "$link" ;;
    esac
  done < <(qoz_wine_outside_links)
}

# Fails when the prefix still reaches outside itself.
qoz_wine_check_prefix() {
  local leaks
  leaks=$(qoz_wine_outside_links)
  if [ -n "$leaks" ]; then
    echo "wine: refusing to run, these links lead out of the prefix $WINEPREFIX:" >&2
    printf '%s\n' "$leaks" | head -n 10 >&2
    return 1
  fi
}

# Whether 32-bit Linux programs run here: inside scripts/i386-emulation.sh.
qoz_wine_emulating_i386() {
  [ "${QOZ_I386_EMULATION:-}" = active ]
}

# Makes the prefix once, cuts its links and gives it fonts. Inside scripts/i386-emulation.sh
# the prefix gets its 32-bit side too (SysWOW64, the 32-bit registry view filled in), which
# 32-bit programs need: wineboot then starts 32-bit setup programs under the emulator and takes
# minutes instead of about 10 seconds. A prefix made without it is made again there.
qoz_wine_make_prefix() {
  local marker="$WINEPREFIX/.qoz-ready"
  if qoz_wine_emulating_i386; then marker="$WINEPREFIX/.qoz-ready-wow64"; fi
  if [ ! -f "$marker" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$QOZ_WINE" wineboot -i >/dev/null 2>&1 || true
    "$WINESERVER" -w
    qoz_wine_cut_links
    if qoz_wine_emulating_i386 && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
      echo "wine: the prefix $WINEPREFIX has no 32-bit side (is wine32:i386 installed?)" >&2
      return 1
    fi
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    touch "$WINEPREFIX/.qoz-ready"
    if qoz_wine_emulating_i386; then touch "$marker"; fi
  fi
  qoz_wine_cut_links
  qoz_wine_check_prefix
}

# Installs the CJK font (fonts-wqy-zenhei) into the prefix and maps the Chinese, Japanese and
# Korean dialog faces to it through FontSubstitutes. Needs the prefix's server running. Fails
# with a message when the font is missing.
qoz_wine_add_cjk_font() {
  local cjk=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc face
  if [ ! -f "$cjk" ]; then
    echo "wine: $cjk is missing (scripts/setup.sh installs it); CJK texts show as boxes" >&2
    return 1
  fi
  cp "$cjk" "$WINEPREFIX/drive_c/windows/Fonts/"
  for face in "宋体" "新細明體" "ＭＳ Ｐゴシック" "굴림"; do
    "$QOZ_WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
      /v "$face" /t REG_SZ /d "WenQuanYi Zen Hei" /f >/dev/null 2>&1
  done
}

# Starts a persistent wineserver for the prefix, so each program starts in a fraction of a
# second.
qoz_wine_start_server() {
  "$WINESERVER" -p
  "$QOZ_WINE" cmd /c exit >/dev/null 2>&1 || true
  qoz_wine_cut_links
  qoz_wine_check_prefix
}

# Ends the prefix's server and every program it runs.
qoz_wine_stop_server() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
}
