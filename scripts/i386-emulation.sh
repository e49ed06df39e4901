#!/usr/bin/env bash
# Runs a command in which 32-bit x86 Linux programs start through the emulator
# (qemu-i386-static from qemu-user-static): 32-bit Wine, and with it the shipped 32-bit
# qozun.exe, runs there. This machine's kernel runs no 32-bit Linux program by itself.
#   scripts/i386-emulation.sh <command> [arguments...]
#
# The emulator is registered for this command and its children only: the command runs in new
# user and mount namespaces (unshare -Urm, root mapped to root) with a binfmt_misc of their own
# mounted on /proc/sys/fs/binfmt_misc. The machine's binfmt_misc, and every process outside,
# stays as it was. The registration carries the F flag, so the emulator is opened now and
# found whatever the command mounts later.
#
# The emulated programs get scripts/i386-mmap-noreplace.c preloaded (built here with clang into
# build/i386-emulation/): without it every start of a 32-bit Wine process spends about 40
# seconds looking for address space (docs/wine-x86.md). LD_PRELOAD names the library by
# $PLATFORM: the emulated programs find the 32-bit one (i686), and a 64-bit Wine program that
# a 32-bit one starts, which inherits the variable, finds an empty 64-bit one (x86_64).
set -euo pipefail

qemu=/usr/bin/qemu-i386-static
if [ ! -x "$qemu" ]; then
  echo "i386-emulation: $qemu is missing (scripts/setup.sh installs qemu-user-static)" >&2
  exit 1
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shim_source="$root/scripts/i386-mmap-noreplace.c"
shim_dir="$root/build/i386-emulation"
shim="$shim_dir/i686/libqozmmap.so"
if [ ! -f "$shim" ] || [ "$shim_source" -nt "$shim" ]; then
  mkdir -p "$shim_dir/i686" "$shim_dir/x86_64"
  clang --target=i386-linux-gnu -std=c11 -O2 -fPIC -shared -nostdlib -ffreestanding -Wall -Werror \
    -o "$shim.$$" "$shim_source"
  mv "$shim.$$" "$shim"
  printf 'void qoz_mmap_noreplace_none(void) {}\n' |
    clang -x c -O2 -fPIC -shared -nostdlib -o "$shim_dir/x86_64/libqozmmap.so" -
fi

if [ "${QOZ_I386_EMULATION:-}" != namespace ]; then
  exec unshare -Urm --propagation private env QOZ_I386_EMULATION=namespace \
    bash "${BASH_SOURCE[0]}" "$@"
fi

# Inside the namespaces: a binfmt_misc of our own, then the i386 ELF executables (class 32-bit,
# little-endian, type executable or shared object, machine 3) go to the emulator.
binfmt=/proc/sys/fs/binfmt_misc
if ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
  echo "i386-emulation: this kernel gives no private binfmt_misc (Linux 6.7 and later do)" >&2
  exit 1
fi
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf ':qoz-i386:M::%s:%s:%s:F' "$magic" "$mask" "$qemu" >"$binfmt/register"
export QOZ_I386_EMULATION=active
# qemu gives the variable to the programs it emulates, not to the 64-bit ones.
export QEMU_SET_ENV="LD_PRELOAD=$shim_dir/\$PLATFORM/libqozmmap.so"
exec "$@"
