#!/usr/bin/env python3
"""Writes the bytes of one resource of a Windows executable (PE32 or PE32+) to standard
output: the first language of the resource with numeric type and name.

    pe-resource.py <exe> <type id> <name id>     e.g. pe-resource.py qozun.exe 10 10

Exit code 1 when the executable has no such resource."""
import struct
import sys


def main() -> int:
    path, type_id, name_id = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{path}: not a PE image")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size

    def offset(rva: int) -> int:
        for i in range(sections):
            entry = table + 40 * i
            size, address, _, raw = struct.unpack_from("<IIII", data, entry + 8)
            if address <= rva < address + max(size, 1):
                return raw + rva - address
        sys.exit(f"{path}: address 0x{rva:x} is in no section")

    base = offset(rsrc_rva)

    def entries(directory: int):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield ident, target

    def find(directory: int, wanted: int):
        for ident, target in entries(directory):
            if not ident & 0x80000000 and ident == wanted:
                return target
        return None

    level = find(0, type_id)
    if level is None or not level & 0x80000000:
        return 1
    level = find(level & 0x7FFFFFFF, name_id)
    if level is None or not level & 0x80000000:
        return 1
    languages = list(entries(level & 0x7FFFFFFF))
    if not languages:
        return 1
    leaf = languages[0][1]
    data_rva, size = struct.unpack_from("<II", data, base + leaf)
    start = offset(data_rva)
    sys.stdout.buffer.write(data[start:start + size])
    return 0


if __name__ == "__main__":
    sys.exit(main())
