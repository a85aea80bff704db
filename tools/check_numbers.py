#!/usr/bin/env python3
"""Checks that each kind of number the code shares is defined in its one header only, and that
the code writes and tests the numbers of a kind by their names.

Usage: check_numbers.py SOURCE_ROOT [--allow path:name,...]

The kinds (KINDS below): the data-object types (storage/KrdDOType.h, below the tables that write
them; datamodel/KrdDOType.h includes it), the data-source types (datamodel/KrdDOType.h), the
navigator types (Navigator/Source/KrnNavigatorType.h), the media flags (pages/KrdMediaFlags.h;
a constant of type MediaFlags counts whatever its name), the media types (storage/KrdMediaType.h;
a constant of type MediaCategory or MediaType counts whatever its name), the shelf types
(datamodel/KrdShelfType.h) and the query types (datamodel/KrdQueryType.h). Every .cpp and .h
file under the source root (build and testdata folders left out) is read, and a constant defined
with an integer literal (`constexpr int kName = 12;`, static, inline or const, at any scope)
counts as a definition of a kind when
  - its name says the kind (the kind's NAME pattern: kFooDSType, kFooNavType, ...), or
  - the same file hands the constant to a place that takes a number of that kind (the kind's
    USES patterns: a factory's CreateDS, a data object's child data-source type, the DOTYPE
    field, a navigator's constructor, ..., and the case labels of a switch over the kind's
    value).
A definition outside the kind's header fails the check, named with its file, line and kind,
so that the message says which name to use instead.

--allow lists definitions kept for now, as path:name (a file that another change owns, or a
folder below the header's, which cannot include it). An entry that no longer matches a
definition fails too, so that the list only shrinks.

A bare number where the code writes or tests a field of a kind fails as well (the kind's
LITERALS patterns: `AssignByte("DOTYPE", 4)`, `SetShelfType(4)`, `m_lQueryType = 5`,
`GetMediaType() == 9`, and the `case 9:` labels of a switch over the kind's value, found by the
kind's SWITCH pattern), so that a number is not named once and then written bare elsewhere. 0,
the value of no type in every kind, may stand bare. Test files (`*_test.cpp`) are left out of
this part: their cases write numbers outside the kinds on purpose (an unknown type, a value cut
to one byte).

To add a kind, add a row to KINDS: its name, its header(s), the name pattern, the uses and the
places where a bare number of the kind is refused.
"""
import argparse
import os
import re
import sys

# Where the constant's name stands in a use pattern (a pattern without it captures an expression,
# and every constant in that expression counts).
N = "{name}"
# Where a bare number stands in a LITERALS pattern.
L = "{literal}"
# A field's value may be chosen by a condition: `"SHELFTYP", bShelf ? 1 : 0`.
COND = r"(?:[\w.>-]+\s*\?\s*(?:[\w:]+\s*:\s*)??)?"


def field_places(field, word, slot):
    """Where a number of a kind is handed to its field: the byte of the records (`"SHELFTYP", x`,
    also as a condition's branch), the objects' setter and getter (`SetShelfType(x)`,
    `GetShelfType() == x`) and the variables named after it (`m_lShelfType = x`). slot is N (a
    constant's name: any variable so named counts) or L (a bare number: a member, parameter or
    local, so that a constant's own definition is not taken for a number written)."""
    end = N + r"\b" if slot == N else L
    variable = r"\b\w*" if slot == N else r"\b(?:m_l?|in_l|io_l|l)"
    return [
        rf'"{field}",\s*' + COND + end,
        rf"\bSet{word}\(\s*" + end,
        rf"\bGet{word}\(\)\s*[!=]=\s*" + end,
        variable + word + r"\s*[!=]?=\s*" + end,
    ]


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
        "literals": field_places("DOTYPE", "DOType", L),
        "switch": r"DOType",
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
    {
        "kind": "media type",
        "headers": {"storage/KrdMediaType.h"},
        "name": r"k\w*(?:MediaType|MediaCategory)(?:[A-Z]\w*)?",
        # The codes' own types (KrdMediaCodes.h): a constant of them is a media type.
        "types": {"MediaCategory", "MediaType"},
        "uses": field_places("MEDIATYP", "MediaType", N) + [
            r"\bm_Category\s*[!=]?=\s*" + N + r"\b",
            r"\bGetMediaTypeImage\(\s*" + N + r"\b",
            r"\bKrdQryIDDO\s*\w*[({]\s*" + N + r"\b",
        ],
        "literals": field_places("MEDIATYP", "MediaType", L) + [r"\bm_Category\s*[!=]?=\s*" + L],
        "switch": r"MediaType",
    },
    {
        "kind": "shelf type",
        "headers": {"datamodel/KrdShelfType.h"},
        "name": r"k\w*ShelfType(?:[A-Z]\w*)?",
        "uses": field_places("SHELFTYP", "ShelfType", N),
        "literals": field_places("SHELFTYP", "ShelfType", L),
        "switch": r"ShelfType",
    },
    {
        "kind": "query type",
        "headers": {"datamodel/KrdQueryType.h"},
        # Not kQryType (the DO type of the query-type object) nor kQueryTypeTable (a table kind).
        "name": r"k\w+Q(?:ue)?ryType(?:[A-Z]\w*)?",
        # The search code calls a condition's query type its field type.
        "uses": field_places("QRYTYPE", "QueryType", N) + [
            r"\bGetQueryType\(\)\s*[<>]=?\s*" + N + r"\b",
            r"\b\w*(?:QueryType|FieldType)\s*[<>]=?\s*" + N + r"\b",
            r"\b\w*FieldType\s*[!=]?=\s*" + N + r"\b",
        ],
        "literals": field_places("QRYTYPE", "QueryType", L) + [
            r"\b(?:m_l?|in_l|io_l|l)FieldType\s*[!=]?=\s*" + L,
        ],
        "switch": r"QueryType",
    },
]

# A bare integer that stands alone as the value (not the start of an expression).
LITERAL = r"(-?(?:0[xX][0-9a-fA-F]+|\d+))[uUlL]*(?=\s*[),;}:?&|])"
# A switch statement's value, up to its opening brace.
SWITCH = re.compile(r"\bswitch\s*\(([^{};]*)\)\s*\{")
CASE = re.compile(r"\bcase\s+(-?(?:0[xX][0-9a-fA-F]+|\d+))[uUlL]*\s*:")
NAMED_CASE = re.compile(r"\bcase\s+(k\w+)\s*:")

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
    """For each kind, the constant names that the file hands to a place of that kind (the case
    labels of a switch over the kind's value among them)."""
    used = []
    for kind in KINDS:
        names = set()
        for use in kind["uses"]:
            for found in re.findall(use.replace(N, r"(k\w+)"), text):
                names.update(re.findall(r"\bk\w+", found))
        for match in kind_switches(kind, text):
            names.update(label for _, label in switch_cases(text, match.end() - 1, NAMED_CASE))
        used.append(names)
    return used


def kinds_of(name, type_name, used):
    return [kind for kind, names in zip(KINDS, used)
            if re.fullmatch(kind["name"], name) or name in names
            or type_name.split("::")[-1] in kind.get("types", ())]


def kind_switches(kind, text):
    """The switch statements of the file over a value of the kind."""
    return [match for match in SWITCH.finditer(text)
            if "switch" in kind and re.search(kind["switch"], match.group(1))]


def switch_cases(text, start, case=None):
    """The case labels (CASE: bare numbers, NAMED_CASE: constants) of the switch body that opens
    at text[start] ('{'), its nested switches' left out: (offset, label) for each."""
    depth, cases, at = 0, [], start
    for match in re.finditer(r"[{}]|\bswitch\b|" + (case or CASE).pattern, text[start:]):
        at = start + match.start()
        token = match.group(0)
        if token == "{":
            depth += 1
        elif token == "}":
            depth -= 1
            if depth == 0:
                break
        elif token == "switch":
            depth += 100  # a nested switch's cases are its own, until its braces close
        elif depth == 1:
            cases.append((at, match.group(1)))
    return cases


def bare_literals(path, text):
    """The bare numbers of a kind in the file: (offset, kind, literal, where)."""
    if path.endswith("_test.cpp"):
        return []
    found = []
    for kind in KINDS:
        for pattern in kind.get("literals", ()):
            for match in re.finditer(pattern.replace(L, LITERAL), text):
                found.append((match.start(), kind, match.group(1), match.group(0).strip()))
        for match in kind_switches(kind, text):
            for offset, literal in switch_cases(text, match.end() - 1):
                found.append((offset, kind, literal,
                              f"case {literal}: of switch ({match.group(1).strip()})"))
    return [entry for entry in found if int(entry[2], 0) != 0]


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
        for offset, kind, literal, where in sorted(bare_literals(path, text), key=lambda e: e[0]):
            line = text.count("\n", 0, offset) + 1
            home = " or ".join(sorted(kind["headers"]))
            faults.append(f"{path}:{line}: {where}: the {kind['kind']} {literal} as a bare "
                          f"number: use its name in {home}")
    for entry in sorted(allowed - used_allowances):
        faults.append(f"{entry}: kept by --allow but defines no such number any more: "
                      f"drop it from the list")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} number(s) defined outside their headers or written bare")
        return 1
    print("each DO-type, data-source-type, navigator-type, media-flag, media-type, shelf-type and "
          "query-type number is defined in its header only and written by its name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
