#!/usr/bin/env python3
"""Checks that the production code's top-level folders stand in layers.

Usage: check_layers.py SOURCE_ROOT [--order a,b,c,...]

Reads the `#include "folder/..."` lines of every production .cpp and .h file (not tests, test
support, fixtures, probes or fuzz targets, and nothing under bench/, tools/, cmake/ or a build
folder) and fails when:
  - two or more top-level folders include each other in a cycle (a strongly connected component
    of the folder graph), or
  - with --order, a file includes a header of a folder that stands after its own in the order
    (the order lists the folders from the ground up; a folder missing from it is an error).
Each fault is printed with the files and includes that make it, so the message says what to move.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

SKIP_TOP = {"bench", "tools", "cmake", ".ci", ".git"}
TEST_CODE = re.compile(r"(_test\.cpp$|_fuzz\.cpp$|/fuzz/|TestSupport\.h$|Test\.h$|"
                       r"Fixture|Probe|TestData|TestRecords)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def production_files(root):
    for folder, subfolders, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        top = rel.split(os.sep)[0]
        if top in SKIP_TOP or top.startswith("build"):
            subfolders[:] = []
            continue
        for name in names:
            path = os.path.normpath(os.path.join(rel, name))
            if name.endswith((".cpp", ".h")) and os.sep in path and not TEST_CODE.search("/" + path):
                yield path


def include_edges(root):
    """{(from folder, to folder): [(file, included header), ...]} between distinct folders."""
    files = list(production_files(root))
    tops = {p.split(os.sep)[0] for p in files}
    edges = defaultdict(list)
    for path in files:
        here = path.split(os.sep)[0]
        with open(os.path.join(root, path), errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            there = match.group(1)
            if there in tops and there != here:
                header = text[match.start():match.end()].split('"')[1]
                edges[(here, there)].append((path, header))
    return tops, edges


def cycles(tops, edges):
    """Strongly connected components of more than one folder (Tarjan, iterative)."""
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(tops):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--order", default="")
    args = parser.parse_args()
    tops, edges = include_edges(os.path.abspath(args.root))
    faults = 0
    for component in cycles(tops, edges):
        faults += 1
        print("folders that include each other in a cycle:", " ".join(component))
        members = set(component)
        for (a, b), uses in sorted(edges.items()):
            if a in members and b in members:
                print(f"  {a} -> {b}: {len(uses)} includes")
    if args.order:
        order = args.order.split(",")
        rank = {folder: i for i, folder in enumerate(order)}
        for folder in sorted(tops - set(order)):
            faults += 1
            print(f"folder {folder} is missing from the order of layers")
        for (a, b), uses in sorted(edges.items()):
            if a in rank and b in rank and rank[b] > rank[a]:
                faults += 1
                print(f"{a} includes {b}, which stands above it:")
                for path, header in uses:
                    print(f"  {path}: {header}")
    if faults:
        return 1
    print(f"{len(tops)} folders stand in layers; no folder includes one above it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
