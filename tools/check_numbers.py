#!/usr/bin/env python3
"""Checks that each kind of number the code shares is defined in its one header only.

Usage: check_numbers.py SOURCE_ROOT [--allow path:name,...]

The kinds (KINDS below): the data-object types (storage/KrdDOType.h, below the tables that write
them; datamodel/KrdDOType.h includes it), the data-source types (datamodel/KrdDOType.h), the
navigator types (Navigator/Source/KrnNavigatorType.h) and the media flags (pages/KrdMediaFlags.h;
a constant of type MediaFlags counts whatever its name). Every .cpp and .h file under the source
root (build and testdata folders left out) is read, and a constant defined with an integer literal
(`constexpr int kName = 12;`, static, inline or const, at any scope) counts as a definition of a
kind when
  - its name says the kind (the kind's NAME pattern: kFooDSType, kFooNavType, ...), or
  - the same file hands the constant to a place that takes a number of that kind (the kind's
    USES patterns: a factory's CreateDS, a data object's child data-source type, the DOTYPE
    field, a navigator's constructor, ...).
A definition outside the kind's header fails the check, named with its file, line and kind,
so that the message says which name to use instead.

--allow lists definitions kept for now, as path:name (a file that another change owns, or a
folder below the header's, which cannot include it). An entry that no longer matches a
definition fails too, so that the list only shrinks.

To add a kind, add a row to KINDS: its name, its header(s), the name pattern and the uses.
"""
import argparse
import os
import re
import sys

# Where the constant's name stands in a use pattern (a pattern without it captures an expression,
# and every constant in that expression counts).
N = "{name}"

KINDS = [
    {
        "kind": "data-object type",
        "headers": {"storage/KrdDOType.h"},
        "name": r"k\w*DOType(?:[A-Z]\w*)?",
        "uses": [
            r"SetDOType\(\s*" + N + r"\b",
            r'"DOTYPE",([^;(),]*)',  # every constant in the value written
            r"GetDOType\(\)\s*[!=]=\s*" + N + r"\b",
            r"\bin_lDOType\s*=\s*" + N + r"\b",
            r"\bm_lDOType\s*=\s*" + N + r"\b",
            r"\bcType\s*[!=]=\s*" + N + r"\b",
        ],
    },
    {
        "kind": "data-source type",
        "headers": {"datamodel/KrdDOType.h"},
        "name": r"k\w*DSType(?:[A-Z]\w*)?",
        "uses": [
            r"\bCreateDS(?:ForParent)?\(\s*" + N + r"\b",
            r"\bSetChildDSType\(\s*" + N + r"\b",
            r"\bm_lChildDSType\s*=\s*" + N + r"\b",
            r"\bGet(?:Child)?DSType\(\)\s*[!=]=\s*" + N + r"\b",
            r"\bin_lDSType\s*[!=]=\s*" + N + r"\b",
            r"\bSetDSType\(\s*" + N + r"\b",
            r"\bKrd\w*DS>\(\s*" + N + r"\b",
            r"\bKrd\w*DS\(\s*" + N + r"\b",
            r"\bKrd\w*DS\s+\w+[({]\s*" + N + r"\b",
            r"\bKrdDSListCursor\w*\(\s*[^,()]+,\s*" + N + r"\b",
        ],
    },
    {
        "kind": "navigator type",
        "headers": {"Navigator/Source/KrnNavigatorType.h"},
        "name": r"k\w*(?:NavType|NavigatorType)(?:[A-Z]\w*)?",
        "uses": [
            r"\b(?:KrnDONav|KrnImpDONav|KreTreeCtrlNav)\s*(?:>\s*)?\w*\(\s*[^,()]+,\s*" + N + r"\b",
            r"\bGetType\(\)\s*[!=]=\s*" + N + r"\b",
            r"\bm_lType\s*[!=]=\s*" + N + r"\b",
            r"\bKreHandlerBase\(\s*" + N + r"\b",
            r"\bEmptyNav\(\s*[^,()]+,\s*" + N + r"\b",
        ],
    },
    {
        "kind": "media flag",
        "headers": {"pages/KrdMediaFlags.h"},
        "name": r"k\w*MediaFlag\w*",
        # A constant of the flags' own type is a flag whatever its name.
        "types": {"MediaFlags"},
        "uses": [
            r"\bHasFlag\(\s*[^,()]+,\s*" + N + r"\b",
            r"\bm_lMediaFlags\s*(?:[|&^]?=|&)\s*" + N + r"\b",
        ],
    },
]

# A constant defined by an integer literal: `constexpr std::uint8_t kName = 4;`.
DEFINITION = re.compile(
    r"^[ \t]*(?:(?:static|inline|const|constexpr)\s+)+(?:([\w:]+)\s+)?(k\w+)\s*(?:=\s*|\{\s*)"
    r"(-?(?:0[xX][0-9a-fA-F]+|\d+))[uUlL]*\s*\}?\s*;",
    re.M)


def source_files(root):
    for folder, subfolders, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        top = rel.split(os.sep)[0]
        if rel != "." and (top.startswith("build") or top.startswith(".")):
            subfolders[:] = []
            continue
        # The check's own sample trees hold faults on purpose.
        subfolders[:] = [sub for sub in subfolders if sub != "testdata"]
        for name in names:
            if name.endswith((".cpp", ".h")):
                yield os.path.normpath(os.path.join(rel, name)).replace(os.sep, "/")


def used_names(text):
    """For each kind, the constant names that the file hands to a place of that kind."""
    used = []
    for kind in KINDS:
        names = set()
        for use in kind["uses"]:
            for found in re.findall(use.replace(N, r"(k\w+)"), text):
                names.update(re.findall(r"\bk\w+", found))
        used.append(names)
    return used


def kinds_of(name, type_name, used):
    return [kind for kind, names in zip(KINDS, used)
            if re.fullmatch(kind["name"], name) or name in names
            or type_name.split("::")[-1] in kind.get("types", ())]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--allow", default="", help="path:name,... kept for now")
    args = parser.parse_args()
    allowed = {entry.strip() for entry in args.allow.split(",") if entry.strip()}
    used_allowances = set()
    faults = []
    for path in sorted(source_files(args.root)):
        with open(os.path.join(args.root, path), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        used = None
        for match in DEFINITION.finditer(text):
            type_name, name, value = match.group(1) or "", match.group(2), match.group(3)
            line = text.count("\n", 0, match.start(2)) + 1
            if used is None:
                used = used_names(text)
            for kind in kinds_of(name, type_name, used):
                if path in kind["headers"]:
                    continue
                if f"{path}:{name}" in allowed:
                    used_allowances.add(f"{path}:{name}")
                    continue
                home = " or ".join(sorted(kind["headers"]))
                faults.append(f"{path}:{line}: {name} = {value} defines a {kind['kind']} number "
                              f"outside {home}: use that header's name")
    for entry in sorted(allowed - used_allowances):
        faults.append(f"{entry}: kept by --allow but defines no such number any more: "
                      f"drop it from the list")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} number definition(s) outside their headers")
        return 1
    print("each DO-type, data-source-type and navigator-type number is defined in its header only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
