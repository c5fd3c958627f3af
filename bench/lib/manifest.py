#!/usr/bin/env python3
"""Prints one line per entry of a tree: its path, kind, permission bits and
content (the checksum of a file, the target of a link), sorted, so that two
trees compare with diff.

usage: manifest.py DIR [--replace OLD NEW GLOB]

With --replace, the lines are those the tree should show once OLD has been
replaced by NEW in every regular file whose name matches GLOB: the expected
end of a run, computed without writing anything.
"""
import fnmatch
import hashlib
import os
import stat
import sys


def content_of(path, replace):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return "unreadable:" + e.strerror
    if replace and fnmatch.fnmatchcase(os.path.basename(path), replace[2]):
        data = data.replace(replace[0], replace[1])
    return hashlib.md5(data).hexdigest()


def line_of(root, path, replace):
    st = os.lstat(path)
    mode = stat.S_IMODE(st.st_mode)
    if stat.S_ISLNK(st.st_mode):
        kind, what = "l", os.readlink(path)
    elif stat.S_ISDIR(st.st_mode):
        kind, what = "d", ""
    elif stat.S_ISREG(st.st_mode):
        kind, what = "f", content_of(path, replace)
    else:
        kind, what = "o", ""
    return f"{kind} {mode:04o} {os.path.relpath(path, root)} {what}"


def main(argv):
    if len(argv) not in (2, 6) or (len(argv) == 6 and argv[2] != "--replace"):
        sys.exit("usage: manifest.py DIR [--replace OLD NEW GLOB]")
    root = argv[1]
    replace = None
    if len(argv) == 6:
        replace = (os.fsencode(argv[3]), os.fsencode(argv[4]), argv[5])
    lines = []
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            lines.append(line_of(root, os.path.join(folder, name), replace))
    # Names are bytes to the file system: written back as they were and
    # sorted byte by byte, as sort and comm do under LC_ALL=C.
    data = sorted(os.fsencode(line) for line in lines)
    sys.stdout.buffer.write(b"".join(line + b"\n" for line in data))


if __name__ == "__main__":
    main(sys.argv)
