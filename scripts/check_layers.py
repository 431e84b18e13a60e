#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer its own layer may not use.

usage: check_layers.py SOURCE_DIR LAYERS_FILE

LAYERS_FILE is written by CMake: one line per library, "target:folder:dep,dep,...", the
deps being the libraries it links (the folder is empty for an interface library). A layer
may include its own headers and those of every library it reaches through its links; an
include of any other layer's header is an upward (or sideways) include and is reported.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(path):
    folders, deps = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            target, folder, links = (line.split(":", 2) + ["", ""])[:3]
            folders[target] = folder
            deps[target] = [d for d in links.split(",") if d]
    return folders, deps


def reachable(target, deps, seen=None):
    seen = set() if seen is None else seen
    for d in deps.get(target, []):
        if d in deps and d not in seen:
            seen.add(d)
            reachable(d, deps, seen)
    return seen


def layer_of(path, folders):
    """The folder of the layer a repository path belongs to (the longest that holds it)."""
    best = None
    for folder in folders:
        if folder and (path == folder or path.startswith(folder + "/")):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def main():
    root, layers_file = sys.argv[1], sys.argv[2]
    folders, deps = read_layers(layers_file)
    allowed = {}
    for target, folder in folders.items():
        if folder:
            allowed[folder] = {folder} | {folders[d] for d in reachable(target, deps) if folders.get(d)}
    problems = []
    for folder in sorted(allowed):
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                own = layer_of(rel, allowed)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        used = layer_of(m.group(1), allowed)
                        if used and used not in allowed[own]:
                            problems.append(f"{rel}:{number}: includes {m.group(1)}, but {own} may use only "
                                            f"{', '.join(sorted(allowed[own]))}")
    for p in problems:
        print(p)
    print(f"check_layers: {len(allowed)} layers, {len(problems)} upward includes")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
