#!/usr/bin/env python3
"""Writes a ZIP archive of the entries named on the command line, for the setup library's tests.

Usage: make_archive.py OUT ENTRY...
  NAME=TEXT        a file holding TEXT (NAME may be anything, hostile names included)
  NAME/            a folder
  NAME@SIZE        a file of SIZE bytes
  NAME->TARGET     a symbolic link entry (Unix mode) pointing at TARGET
"""
import sys
import zipfile

def main():
    out, entries = sys.argv[1], sys.argv[2:]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for e in entries:
            if "->" in e:
                name, target = e.split("->", 1)
                info = zipfile.ZipInfo(name)
                info.create_system = 3
                info.external_attr = (0o120777 << 16)
                z.writestr(info, target)
            elif "=" in e:
                name, text = e.split("=", 1)
                z.writestr(zipfile.ZipInfo(name), text)
            elif "@" in e:
                name, size = e.rsplit("@", 1)
                z.writestr(zipfile.ZipInfo(name), b"v" * int(size))
            else:
                z.writestr(zipfile.ZipInfo(e), b"")

main()
