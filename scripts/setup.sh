#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian's packages only.
# Safe to run again: packages already present are skipped without touching apt.
#
# The 32-bit tier runs the shipped 32-bit program under 32-bit Wine (wine32:i386). This
# machine's kernel runs no 32-bit Linux program, so scripts/i386-emulation.sh starts it through
# qemu-i386-static, registered only inside a private namespace. Nothing here registers the
# emulator for the whole machine: qemu-user-static's own registration needs binfmt-support
# (not installed) or systemd's binfmt service, and neither is asked for.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang clang-format libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 wine fonts-wine
  qemu-user-static wine32:i386
  xvfb xauth xdotool imagemagick x11-utils
  nsis
  fonts-wqy-zenhei fonts-dejavu-core
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
