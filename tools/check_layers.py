#!/usr/bin/env python3
"""Checks that the production code's folders stand in layers, by their includes and their links.

Usage: check_layers.py SOURCE_ROOT [--order a,b,c,...] [--within a,a/x,a/y,...]...
                       [--allow-test-includes unit:unit,...]
                       [--links GRAPH [--allow-test-links test:target,...]]

A unit is a top-level folder, or, for a folder whose sub-folders have an order of their own
(--within), one of its sub-folders: `platform/fs`; the files directly in the folder (`platform/`)
form the unit named by the folder itself, which the --within list names first, as the lowest.

Reads the `#include "folder/..."` lines of every production .cpp and .h file (not tests, test
support, fixtures, probes or fuzz targets, and nothing under bench/, tools/, cmake/ or a build
folder) and fails when:
  - two or more units include each other in a cycle (a strongly connected component of the
    unit graph), or
  - with --order, a file includes a header of a folder that stands after its own in the order
    (the order lists the top-level folders from the ground up; a folder missing from it is an
    error), or
  - with --within, a file includes a header of a sub-folder that stands after its own in that
    folder's order (a sub-folder missing from it is an error).
With --order, also reads the includes of every file of the layers, tests and test support too,
and fails when:
  - a file includes a header of test support (one of a `testsupport/` folder: the top-level one
    below every layer, or a layer's own, `library/testsupport/`; or a test-code header by the
    names above, `...TestSupport.h`, a fixture) of a unit that stands above its own, or
  - a production file includes a header of a test support folder, or
  - a pair of --allow-test-includes (units whose tests include a higher unit's test support
    today, kept until they are moved) no longer has such an include: the list only shrinks.
With --links, also reads the link graph that the configure step writes (quillora_write_link_graph,
cmake/QuilloraLinkGraph.cmake: one line a target, `name TAB type TAB folder TAB test|production
TAB links TAB sources`; a target is test code when it is marked so or all its files are test
code by the names above) and fails when:
  - targets link each other in a cycle (in one folder or across folders), or
  - a target of a layer folder links a target of a unit that stands above its own (a production
    library; a test may link what it tests and the units below, never a unit above), or
  - a production target of a layer folder links test code, or a target outside the layers
    (tools/, bench/): only tests link the test support, or
  - a link of --allow-test-links (tests that link above their folder today, kept until they are
    moved) no longer goes above: the list only shrinks.
Targets of the source root (build settings such as the warnings) may be linked by any.
Each fault is printed with the files, includes or targets that make it, so the message says what
to move.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

SKIP_TOP = {"bench", "tools", "cmake", ".ci", ".git"}
TEST_CODE = re.compile(r"(_test\.cpp$|_fuzz\.cpp$|/fuzz/|TestSupport\.h$|Test\.h$|"
                       r"Fixture|Probe|TestData|TestRecords|TestMain)")
TEST_SUPPORT_FOLDER = "testsupport"
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^"/]+)/[^"]+)"', re.M)
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:([^<>]+)>$")


def layer_files(root):
    """Every .cpp and .h file of the layer folders (tests and test support included)."""
    for folder, subfolders, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        top = rel.split(os.sep)[0]
        if top in SKIP_TOP or top.startswith("build"):
            subfolders[:] = []
            continue
        for name in names:
            path = os.path.normpath(os.path.join(rel, name))
            if name.endswith((".cpp", ".h")) and os.sep in path:
                yield path


def production_files(root):
    for path in layer_files(root):
        if not TEST_CODE.search("/" + path):
            yield path


def in_test_support_folder(path):
    return TEST_SUPPORT_FOLDER in path.split("/")[:-1]


def is_test_support(path):
    """Whether a file is test support: in a test support folder, or test code by its name."""
    return in_test_support_folder(path) or bool(TEST_CODE.search("/" + path))


class Layers:
    """The units of the source tree and where each stands."""

    def __init__(self, root, order, withins):
        self.root = root
        self.top_rank = {folder: i for i, folder in enumerate(order)}
        # {top folder: {unit: rank within it}}; the folder's own files are its first unit.
        self.sub_rank = {}
        for within in withins:
            units = within.split(",")
            self.sub_rank[units[0].split("/")[0]] = {unit: i for i, unit in enumerate(units)}

    def unit(self, path):
        """The unit of a file or header path from the source root (`platform/fs/File.h`)."""
        parts = path.split("/")
        if parts[0] in self.sub_rank and len(parts) > 2:
            return parts[0] + "/" + parts[1]
        return parts[0]

    def folder_unit(self, folder):
        """The unit of a folder from the source root (a target's), "" for the root itself."""
        return self.unit(folder + "/-") if folder else ""

    def is_above(self, upper, lower):
        """Whether unit `upper` stands above unit `lower` (both in the orders)."""
        upper_top, lower_top = upper.split("/")[0], lower.split("/")[0]
        if upper_top != lower_top:
            return self.top_rank[upper_top] > self.top_rank[lower_top]
        ranks = self.sub_rank.get(upper_top, {})
        return ranks.get(upper, 0) > ranks.get(lower, 0)

    def is_ranked(self, unit):
        top = unit.split("/")[0]
        return top in self.top_rank and (top not in self.sub_rank or unit in self.sub_rank[top])

    def missing(self, units):
        """Faults for the units that no order places."""
        faults = []
        for unit in sorted(units):
            top = unit.split("/")[0]
            if top not in self.top_rank:
                faults.append(f"folder {top} is missing from the order of layers")
            elif top in self.sub_rank and unit not in self.sub_rank[top]:
                faults.append(f"folder {unit} is missing from the order of {top}'s sub-folders")
        return sorted(set(faults))


def include_edges(root, layers):
    """The units of the production files, and {(from unit, to unit): [(file, header), ...]}."""
    files = [p.replace(os.sep, "/") for p in production_files(root)]
    tops = {p.split("/")[0] for p in files}
    units = {layers.unit(p) for p in files}
    edges = defaultdict(list)
    for path in files:
        here = layers.unit(path)
        with open(os.path.join(root, path), errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            header, top = match.group(1), match.group(2)
            if top not in tops:
                continue
            there = layers.unit(header)
            if there != here:
                edges[(here, there)].append((path, header))
    return units, edges


def cycles(nodes, edges):
    """Strongly connected components of more than one node (Tarjan, iterative)."""
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(nodes):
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


def check_includes(root, layers, ordered):
    units, edges = include_edges(root, layers)
    faults = []
    for component in cycles(units, edges):
        faults.append("folders that include each other in a cycle: " + " ".join(component))
        members = set(component)
        for (a, b), uses in sorted(edges.items()):
            if a in members and b in members:
                faults.append(f"  {a} -> {b}: {len(uses)} includes")
    if ordered:
        faults += layers.missing(units)
        for (a, b), uses in sorted(edges.items()):
            if layers.is_ranked(a) and layers.is_ranked(b) and layers.is_above(b, a):
                faults.append(f"{a} includes {b}, which stands above it:")
                faults += [f"  {path}: {header}" for path, header in uses]
    return units, faults


def check_test_support_includes(root, layers, allowed):
    """Faults of includes of test support: from a unit below it, or from production code.
    `allowed` holds the (unit, unit) pairs of upward includes of test support kept for now."""
    files = [p.replace(os.sep, "/") for p in layer_files(root)]
    tops = {p.split("/")[0] for p in files}
    upward = defaultdict(list)
    from_production = []
    for path in files:
        here = layers.unit(path)
        with open(os.path.join(root, path), errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            header, top = match.group(1), match.group(2)
            if top not in tops or not is_test_support(header):
                continue
            if in_test_support_folder(header) and not is_test_support(path):
                from_production.append(f"  {path}: {header}")
            there = layers.unit(header)
            if (there != here and layers.is_ranked(here) and layers.is_ranked(there)
                    and layers.is_above(there, here)):
                upward[(here, there)].append((path, header))
    faults = []
    if from_production:
        faults.append("production files include test support:")
        faults += from_production
    for (a, b), uses in sorted(upward.items()):
        if (a, b) in allowed:
            continue
        faults.append(f"{a} includes test support of {b}, which stands above it:")
        faults += [f"  {path}: {header}" for path, header in uses]
    for a, b in sorted(allowed - set(upward)):
        faults.append(f"{a} no longer includes test support of {b}: take {a}:{b} off the list of "
                      "units allowed to")
    return faults


def is_test_target(kind, sources):
    """Marked test code, or made of test code only (a probe, a fixture), as the includes count."""
    files = [source for source in sources.split(";") if source]
    return kind == "test" or (files and all(TEST_CODE.search("/" + f) for f in files))


def read_link_graph(path):
    """{target: (folder, is test code, [linked targets])}; links to imported targets dropped."""
    targets = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 6:
                raise ValueError(f"{path}:{number}: not a line of the link graph: {line!r}")
            name, _type, folder, kind, links, sources = fields
            items = []
            for item in links.split(";") if links else []:
                only = LINK_ONLY.match(item)
                items.append(only.group(1) if only else item)
            targets[name] = (folder, is_test_target(kind, sources), items)
    for name, (folder, is_test, items) in targets.items():
        linked = [item for item in dict.fromkeys(items) if item in targets and item != name]
        targets[name] = (folder, is_test, linked)
    return targets


def check_links(path, layers, allowed):
    """Faults of the link graph; `allowed` holds the (test, target) links above a test's folder
    that are known and kept for now (each must still be one)."""
    try:
        targets = read_link_graph(path)
    except (OSError, ValueError) as error:
        return [f"cannot read the link graph: {error}"]
    faults = []
    still_allowed = set()
    edges = {(name, item) for name, (_, _, linked) in targets.items() for item in linked}
    for component in cycles(targets, edges):
        faults.append("targets that link each other in a cycle: " + " ".join(component))
        members = set(component)
        for a, b in sorted(edges):
            if a in members and b in members:
                faults.append(f"  {a} -> {b}")
    for name, (folder, is_test, linked) in sorted(targets.items()):
        here = layers.folder_unit(folder)
        if not layers.is_ranked(here):
            continue
        what = "test" if is_test else "library"
        for item in linked:
            there_folder, there_is_test, _ = targets[item]
            there = layers.folder_unit(there_folder)
            if not there:
                continue
            if not layers.is_ranked(there):
                if not is_test:
                    faults.append(f"{what} {name} ({here}) links {item} ({there_folder}), which "
                                  "stands outside the layers: only tests link it")
            elif layers.is_above(there, here):
                if is_test and (name, item) in allowed:
                    still_allowed.add((name, item))
                else:
                    faults.append(f"{what} {name} ({here}) links {item} ({there}), which stands "
                                  "above it")
            elif there_is_test and not is_test:
                faults.append(f"{what} {name} ({here}) links {item} ({there}), which is test code")
    for name, item in sorted(allowed - still_allowed):
        faults.append(f"test {name} no longer links {item} above its folder: take it off the "
                      "list of tests allowed to")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--order", default="")
    parser.add_argument("--within", action="append", default=[])
    parser.add_argument("--allow-test-includes", default="",
                        help="unit:unit,... includes of a higher unit's test support kept for now")
    parser.add_argument("--links", default="")
    parser.add_argument("--allow-test-links", default="",
                        help="test:target,... links of tests above their folder kept for now")
    args = parser.parse_args()
    allowed = {tuple(pair.split(":", 1)) for pair in args.allow_test_links.split(",") if pair}
    layers = Layers(os.path.abspath(args.root), args.order.split(",") if args.order else [],
                    args.within)
    units, faults = check_includes(layers.root, layers, bool(args.order))
    if args.order:
        allowed_includes = {tuple(pair.split(":", 1))
                            for pair in args.allow_test_includes.split(",") if pair}
        faults += check_test_support_includes(layers.root, layers, allowed_includes)
    if args.links:
        faults += check_links(args.links, layers, allowed)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    links = " or links" if args.links else ""
    print(f"{len(units)} folders stand in layers; no folder includes{links} one above it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
