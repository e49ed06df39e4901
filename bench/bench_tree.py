#!/usr/bin/env python3
"""The installed tree of the Wine removal benchmark (bench/wine-uninstall-bench.sh).

One layout for n installed files, written in every form the three removers need:
  bench_tree.py lists <n> <windows folder> <out dir>
      writes qozun-<n>.dat (the uninstall definition), list-<n>.txt (the loop's list) and
      nsis-<n>.nsi (the NSIS uninstaller's script, one Delete a file, one RMDir a folder)
  bench_tree.py install <n> <linux folder>
      creates the files and folders (after removing what is there)
  bench_tree.py left <n> <linux folder>
      prints the files and the folders of the layout still there

The layout: from 1,000 files on, a Logs folder of 100 *.log files and a Temp folder of 100
files (pattern entries), and a Cache folder with four subfolders of 50 files (a recursive
entry); the rest are named one entry a file, 500 a folder. The definition also carries 2,000
KEEP entries naming settings files that are never there.
"""
import os
import shutil
import sys

FILES_PER_FOLDER = 500
KEEP_ENTRIES = 2000


class Layout:
    def __init__(self, n):
        special = n >= 1000
        explicit = n - 400 if special else n
        self.explicit = [
            "d%03d\\file%05d.dat" % (i // FILES_PER_FOLDER, i) for i in range(explicit)
        ]
        self.explicit_folders = [
            "d%03d" % f for f in range((explicit + FILES_PER_FOLDER - 1) // FILES_PER_FOLDER)
        ]
        self.logs = ["Logs\\log%03d.log" % i for i in range(100)] if special else []
        self.temps = ["Temp\\tmp%03d.bin" % i for i in range(100)] if special else []
        self.cache_folders = ["Cache\\c%d" % c for c in range(4)] if special else []
        self.cache = [
            "%s\\entry%03d.bin" % (folder, i) for folder in self.cache_folders for i in range(50)
        ]
        # Parents before children.
        self.folders = self.explicit_folders + (
            ["Logs", "Temp", "Cache"] + self.cache_folders if special else []
        )
        self.files = self.explicit + self.logs + self.temps + self.cache


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


def write_lists(n, windows, out):
    layout = Layout(n)
    keep_folders = layout.explicit_folders or ["d000"]
    definition = ["<PROGRAMINFO>", "NAME:QOZ Bench", "VERSION:1.0", "</PROGRAMINFO>",
                  "<MISCELLANEOUS>", "PROCESSCLOSEMODE:0", "</MISCELLANEOUS>",
                  "<UNINSTALLFILES>"]
    definition += [
        "KEEP:%s\\%s\\user%04d.cfg" % (windows, keep_folders[k % len(keep_folders)], k)
        for k in range(KEEP_ENTRIES)
    ]
    definition += ["%s\\%s" % (windows, f) for f in layout.explicit]
    if layout.logs:
        definition += [windows + "\\Logs\\*.log", windows + "\\Temp\\",
                       windows + "\\Cache\\*.*<RECURSIVE>"]
    definition += ["--SETUPCREATEDFOLDERSFLAG--", windows]
    definition += ["%s\\%s" % (windows, f) for f in layout.folders if "\\" not in f]
    definition += ["</UNINSTALLFILES>"]
    with open(os.path.join(out, "qozun-%d.dat" % n), "w", newline="") as f:
        f.write(crlf(definition))

    # The loop removes the folders from the last line up.
    listing = ["%s\\%s" % (windows, f) for f in layout.files]
    listing += [windows + "\\"] + ["%s\\%s\\" % (windows, f) for f in layout.folders]
    with open(os.path.join(out, "list-%d.txt" % n), "w", newline="") as f:
        f.write(crlf(listing))

    script = ["Unicode true", "Target amd64-unicode", 'Name "QOZ Bench"',
              'OutFile "nsis-setup-%d.exe"' % n, "RequestExecutionLevel admin",
              "SilentInstall silent", "SilentUnInstall silent", "Section",
              '  WriteUninstaller "$EXEDIR\\nsis-uninst-%d.exe"' % n, "SectionEnd",
              'Section "Uninstall"']
    script += ['  Delete "%s\\%s"' % (windows, f) for f in layout.files]
    script += ['  RMDir "%s\\%s"' % (windows, f) for f in reversed(layout.folders)]
    script += ['  RMDir "%s"' % windows, "SectionEnd"]
    with open(os.path.join(out, "nsis-%d.nsi" % n), "w", newline="") as f:
        f.write(crlf(script))


def to_linux(folder, relative):
    return os.path.join(folder, *relative.split("\\"))


def install(n, folder):
    layout = Layout(n)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for relative in layout.folders:
        os.makedirs(to_linux(folder, relative), exist_ok=True)
    for i, relative in enumerate(layout.files):
        with open(to_linux(folder, relative), "w") as f:
            f.write("installed file %d\n" % i)


def left(n, folder):
    layout = Layout(n)
    files = sum(1 for f in layout.files if os.path.lexists(to_linux(folder, f)))
    folders = sum(1 for f in layout.folders if os.path.isdir(to_linux(folder, f)))
    print(files, folders)


def main(argv):
    if len(argv) != 5 and not (len(argv) == 4 and argv[1] in ("install", "left")):
        sys.exit(__doc__)
    command, n = argv[1], int(argv[2])
    if command == "lists":
        write_lists(n, argv[3], argv[4])
    elif command == "install":
        install(n, argv[3])
    elif command == "left":
        left(n, argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
