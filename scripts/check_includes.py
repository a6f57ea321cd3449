#!/usr/bin/env python3
"""Keeps the folders of the native core pointing one way.

Every C++ source under the checked folders may include headers of its own folder and of the
folders below it, never of a folder above it, nor of another folder on its own level (the
screens and the three activities reach one another by name through the screen table). The
order, lowest first:

    engine  <-  app  <-  {screens, spa, makeup, dressup}  <-  game  <-  player

Only includes whose path starts with one of these folders are looked at; system and library
headers, and the folders outside the core (tests, bench, fuzz, assets), are not checked.

Usage: check_includes.py [ROOT]   (ROOT defaults to the repository this script is in)
Prints one line per include that breaks the order and exits 1 when there is any.
"""

import pathlib
import re
import sys

# Folder -> level; a folder may include its own level only from itself.
LEVELS = {
    "engine": 0,
    "app": 1,
    "screens": 2,
    "spa": 2,
    "makeup": 2,
    "dressup": 2,
    "game": 3,
    "player": 4,
}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def allowed(from_folder, to_folder):
    if from_folder == to_folder:
        return True
    return LEVELS[to_folder] < LEVELS[from_folder]


def violations(root):
    root = pathlib.Path(root)
    found = []
    for folder in sorted(LEVELS):
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1) or match.group(2)
                head = target.split("/", 1)[0]
                if "/" not in target or head not in LEVELS:
                    continue
                if allowed(folder, head):
                    continue
                if LEVELS[head] == LEVELS[folder]:
                    why = f"{folder}/ and {head}/ are siblings; go by name through the screen table"
                else:
                    why = f"{head}/ sits above {folder}/"
                rel = path.relative_to(root).as_posix()
                found.append(f"{rel}:{number}: includes {target}: {why}")
    return found


def main(argv):
    if len(argv) > 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1]) if len(argv) == 2 else pathlib.Path(__file__).resolve().parent.parent
    if not root.is_dir():
        print(f"check_includes: {root} is not a folder", file=sys.stderr)
        return 2
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"check_includes: {len(found)} include(s) against the folder order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
