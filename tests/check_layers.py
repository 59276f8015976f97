#!/usr/bin/env python3
"""Holds the layers of the source tree: every #include of a folder names only its own folder or
folders listed below it in the README's layout table.

    check_layers.py [ROOT]

ROOT (default: the current folder) holds README.md and the sources; the files checked are those
git tracks there. The table lists the folders from the top layer down; the rows from `tests/` on
are not layers and are not checked. A tracked C++ file in a folder the table does not list fails
too, so a new folder is given its place before it is used. An include that names no tracked file
(Qt's headers, the generated ui_*.h) is not a folder's and is left alone.

Besides the order, the report engine includes nothing of the data layer or the department's rules:
it is given its data through its own interfaces. And no two units (a header with its .cpp) reach
each other through their includes, directly or round a circle: a unit that needs to call back up
is given an interface to call.
"""

import os
import re
import subprocess
import sys

NOT_LAYERS = ("tests/", "bench/")
# (folder, folder it never includes although the order would allow it)
NEVER = [("reports/", "data/"), ("reports/", "department/")]

TABLE_ROW = re.compile(r"^\|\s*`([A-Za-z0-9_./-]+/)`\s*\|")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layers_of(readme):
    """The folders of the layout table, top layer first, up to the first row that is no layer."""
    folders = []
    in_layout = False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_layout = line.strip() == "## Layout"
                continue
            match = TABLE_ROW.match(line) if in_layout else None
            if not match:
                continue
            folder = match.group(1)
            if folder in NOT_LAYERS:
                break
            folders.append(folder)
    return folders


def tracked_sources(root):
    out = subprocess.run(["git", "ls-files", "-z", "--", "*.cpp", "*.h"], cwd=root,
                         check=True, capture_output=True).stdout
    return [name for name in out.decode("utf-8").split("\0") if name]


def folder_of(path, folders):
    """The deepest listed folder the path lies in; None when it lies in none."""
    best = None
    for folder in folders:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def unit_of(path):
    return os.path.splitext(path)[0]


def include_circles(edges):
    """The circles of the unit graph (Tarjan's strongly connected components of more than one)."""
    index, low, on_stack, stack, circles = {}, {}, set(), [], []
    counter = [0]

    def visit(unit):
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(edges.get(unit, ())):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            component = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                component.append(other)
                if other == unit:
                    break
            if len(component) > 1:
                circles.append(sorted(component))

    for unit in sorted(edges):
        if unit not in index:
            visit(unit)
    return circles


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    folders = layers_of(os.path.join(root, "README.md"))
    if not folders:
        print("check_layers: README.md has no layout table under '## Layout'")
        return 2
    rank = {folder: i for i, folder in enumerate(folders)}
    files = tracked_sources(root)
    known = set(files)
    faults = []
    edges = {}
    checked = 0
    for path in files:
        if path.startswith(NOT_LAYERS):
            continue
        own = folder_of(path, folders)
        if own is None:
            faults.append(f"{path}: lies in a folder the README's layout table does not list")
            continue
        checked += 1
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target not in known:
                    sibling = os.path.normpath(os.path.join(os.path.dirname(path), target))
                    if sibling not in known:
                        continue
                    target = sibling
                theirs = folder_of(target, folders)
                if unit_of(target) != unit_of(path):
                    edges.setdefault(unit_of(path), set()).add(unit_of(target))
                if theirs is None:
                    faults.append(f"{path}:{number}: includes {target}, which lies in no layer")
                elif rank[theirs] < rank[own]:
                    faults.append(f"{path}:{number}: {own} includes {target} of {theirs}, a "
                                  f"layer above it")
                elif any(own.startswith(a) and theirs.startswith(b) for a, b in NEVER):
                    faults.append(f"{path}:{number}: {own} includes {target} of {theirs}")
    for circle in include_circles(edges):
        faults.append("include circle: " + ", ".join(circle))
    for fault in faults:
        print(fault)
    print(f"check_layers: {checked} files in {len(folders)} layers, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
