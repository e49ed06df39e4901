#!/usr/bin/env bash
# Runs a Windows executable of the build inside the test prefix: the executable is copied
# into the prefix's drive C: and started by its C: path, so it sees nothing of the Linux
# file system. The exit code is the program's.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

exe="$1"
shift
# Makes the prefix when missing, cuts the links Wine re-creates (COM ports) and checks it.
qoz_wine_make_prefix
name=$(basename "$exe")
mkdir -p "$WINEPREFIX/drive_c/qoztests"
cp "$exe" "$WINEPREFIX/drive_c/qoztests/$name"
# Programs the executable starts, named in QOZ_WINE_BESIDE, go beside it.
for beside in ${QOZ_WINE_BESIDE:-}; do
  cp "$(dirname "$exe")/$beside" "$WINEPREFIX/drive_c/qoztests/$beside"
done
cd "$WINEPREFIX/drive_c/qoztests"
exec "$QOZ_WINE" "C:\\qoztests\\$name" "$@"
