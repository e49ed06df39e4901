#!/usr/bin/env bash
# The dialog gallery: every dialog of qozun in every language, shown under Wine on a private
# X display and photographed, so that a person can look at them all at once.
#   tests/gallery/run-gallery.sh [build/win-x64/tests/dialog_gallery.exe]
# Pictures go to build/gallery/: one per language and dialog, and gallery.png with them all.
# QOZ_GALLERY_LANGUAGES and QOZ_GALLERY_DIALOGS (below) restrict it to some of them.
# It uses a Wine prefix of its own (build/wine-gallery) with a CJK font installed and the
# Chinese, Japanese and Korean dialog faces mapped to it through FontSubstitutes.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export WINEPREFIX="$root/build/wine-gallery"
source "$root/scripts/wine-env.sh"

exe="${1:-$root/build/win-x64/tests/dialog_gallery.exe}"
[ -f "$exe" ] || { echo "gallery: build the win-x64 preset first ($exe is missing)"; exit 1; }
out="$root/build/gallery"
rm -rf "$out"
mkdir -p "$out"

source "$root/scripts/xvfb.sh"
cleanup() {
  qoz_wine_stop_server
  qoz_xvfb_stop
}
trap cleanup EXIT
qoz_xvfb_start 121 160 1024x768x24 || exit 1

qoz_wine_make_prefix || exit 1
qoz_wine_start_server || exit 1

# The CJK font, and the dialog faces of the Chinese, Japanese and Korean lines mapped to it;
# without it, CJK languages fall back to English.
qoz_wine_add_cjk_font

dir="$WINEPREFIX/drive_c/qozgallery"
rm -rf "$dir"
mkdir -p "$dir"
cp "$exe" "$dir/dialog_gallery.exe"
cd "$dir"

languages=(ENGLISH "CHINESE (SIMPLIFIED)" "CHINESE (TRADITIONAL)" DUTCH FRENCH GERMAN ITALIAN
           JAPANESE KOREAN PORTUGUESE RUSSIAN SPANISH)
dialogs=(confirm progress notice question error warning cancel xp complete complete-restart)
# A part of the gallery: QOZ_GALLERY_LANGUAGES and QOZ_GALLERY_DIALOGS, each a list separated
# by ";" ("ENGLISH;JAPANESE", "confirm;progress").
[ -n "${QOZ_GALLERY_LANGUAGES:-}" ] && IFS=';' read -r -a languages <<<"$QOZ_GALLERY_LANGUAGES"
[ -n "${QOZ_GALLERY_DIALOGS:-}" ] && IFS=';' read -r -a dialogs <<<"$QOZ_GALLERY_DIALOGS"
failures=0
for language in "${languages[@]}"; do
  slug=$(echo "$language" | tr 'A-Z ' 'a-z-' | tr -d '()')
  for dialog in "${dialogs[@]}"; do
    rm -f notice-geometry.txt
    "$QOZ_WINE" explorer /desktop=qozgallery,1024x768 'C:\qozgallery\dialog_gallery.exe' \
      "$language" "$dialog" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 150); do
      [ -f notice-geometry.txt ] && break
      sleep 0.1
    done
    if [ ! -f notice-geometry.txt ]; then
      echo "gallery: no $dialog dialog in $language"
      failures=$((failures + 1))
      kill "$pid" 2>/dev/null
      continue
    fi
    read -r left top right bottom < <(grep -m1 '^window ' notice-geometry.txt | cut -d' ' -f2-)
    import -window root -crop "$((right - left + 16))x$((bottom - top + 16))+$((left - 8))+$((top - 8))" \
      +repage "$out/$slug-$dialog.png"
    # Answer it as a person would: activate it and press Enter.
    desk=$(xdotool search --name '^qozgallery' | head -n 1)
    xdotool mousemove --window "$desk" $((left + 60)) $((top + 10)) click 1
    xdotool windowfocus "$desk"
    xdotool key Return
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      probe_pid=$(grep -m1 '^pid ' notice-geometry.txt | awk '{print $2}')
      "$QOZ_WINE" taskkill /F /PID "$probe_pid" >/dev/null 2>&1
      kill "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
  done
  echo "gallery: $language done"
done

# One sheet: a row per language.
rows=()
for language in "${languages[@]}"; do
  slug=$(echo "$language" | tr 'A-Z ' 'a-z-' | tr -d '()')
  files=()
  for dialog in "${dialogs[@]}"; do
    [ -f "$out/$slug-$dialog.png" ] && files+=("$out/$slug-$dialog.png")
  done
  [ ${#files[@]} -gt 0 ] || continue
  convert "${files[@]}" -background white -gravity north +append "$out/row-$slug.png"
  rows+=("$out/row-$slug.png")
done
[ ${#rows[@]} -gt 0 ] && convert "${rows[@]}" -background white -append "$out/gallery.png"
rm -f "$out"/row-*.png
cd /
rm -rf "$dir"
echo "gallery: pictures in $out ($failures missing)"
[ $failures -eq 0 ]
