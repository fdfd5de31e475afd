#!/usr/bin/env python3
"""Writes the hostile upgrade archives the package tests unpack.

Each tries to put something outside the folder it is unpacked into, or is
not what its name says. Run from this folder: python3 make-archives.py
"""
import stat
import zipfile


def link(name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3  # Unix: the mode below is read
    info.external_attr = (stat.S_IFLNK | 0o777) << 16
    return info, target


def package(z):
    for name in ("auto_update.txt", "scripts/s1.txt", "kernel", "miservice.ubifs"):
        z.writestr(name, "KV05-000\n")


# A package whose script runs as the check requires: it flashes its system
# image, which names the model.
def usable_package(z):
    z.writestr("auto_update.txt", "estar scripts/s1.txt\nsaveenv\n")
    z.writestr("scripts/s1.txt", "tftp 0x21000000 miservice.ubifs\n")
    z.writestr("kernel", "kernel\n")
    z.writestr("miservice.ubifs", "KV05-000\n")


def write(name, entries):
    with zipfile.ZipFile(name, "w") as z:
        package(z)
        for entry, data in entries:
            z.writestr(entry, data)


write("traversal.zip", [("../escaped.txt", "x")])
write("traversal-nested.zip", [("scripts/../../escaped.txt", "x")])
write("traversal-backslash.zip", [("..\\escaped.txt", "x")])
write("absolute.zip", [("/tmp/oria-absolute-entry.txt", "x")])
write("symlink.zip", [link("escaped.txt", "../escaped.txt")])
# A folder link, then a file written through it.
write("symlink-folder.zip", [link("boot", ".."), ("boot/escaped.txt", "x")])
write("program-files.zip", [("product.ini", "[product_model]\nmain=1\n"), ("oria", "#!/bin/sh\n"),
                            ("zh_tr.qm", "x")])
with open("not-a-zip.zip", "wb") as f:
    f.write(b"PK\x03\x04 this is not an archive " * 40)
# Unpacks for long enough to be stopped on the way: 200 MB of zeros behind
# the package's entries, so a stopped unpacking has already written them.
with zipfile.ZipFile("slow.zip", "w", zipfile.ZIP_DEFLATED) as z:
    usable_package(z)
    with z.open("boot/filler.bin", "w", force_zip64=True) as f:
        block = bytes(1 << 20)
        for _ in range(200):
            f.write(block)
# A complete package whose system image fails its CRC: the damage shows only
# once the entry has been inflated.
write("damaged.zip", [])
with open("damaged.zip", "r+b") as f:
    data = bytearray(f.read())
    at = data.index(b"KV05-000\n", data.index(b"miservice.ubifs"))
    data[at] ^= 0x20
    f.seek(0)
    f.write(data)
