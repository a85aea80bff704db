#!/usr/bin/env python3
"""Checks that each kind of number the code shares is defined in its one header only, and that
no number of a kind is made by hand where the compiler cannot see it.

Usage: check_numbers.py SOURCE_ROOT [--allow path:name,...]

The kinds (KINDS below): the data-object types (storage/KrdDOType.h, below the tables that write
them; datamodel/KrdDOType.h includes it), the data-source types (datamodel/KrdDOType.h), the
navigator types (Navigator/Source/KrnNavigatorType.h), the media flags (pages/KrdMediaFlags.h;
a constant of type MediaFlags counts whatever its name), the media types (storage/KrdMediaType.h),
the shelf types (datamodel/KrdShelfType.h) and the query types (datamodel/KrdQueryType.h). Every
.cpp and .h file under the source root (build and testdata folders left out) is read, and a
constant defined with an integer literal (`constexpr int kName = 12;`, static, inline or const,
at any scope) counts as a definition of a kind when
  - its name says the kind (the kind's NAME pattern: kFooDSType, kFooNavType, ...), or
  - the same file hands the constant to a place that takes a number of that kind (the kind's
    USES patterns: a factory's CreateDS, a data object's child data-source type, a navigator's
    constructor, ...).
A definition outside the kind's header fails the check, named with its file, line and kind,
so that the message says which name to use instead.

--allow lists definitions kept for now, as path:name (a file that another change owns, or a
folder below the header's, which cannot include it). An entry that no longer matches a
definition fails too, so that the list only shrinks.

The DO, media, shelf and query types are enum classes (the kind's ENUMS) at every interface, and
their one-byte fields ("DOTYPE", "MEDIATYP", "SHELFTYP", "QRYTYPE") are written from the kind's
byte only (storage/KrdKindField.h): the compiler refuses a bare number handed to a setter, a
factory or a field, compared with a getter or written as a case label, however it is spelled.
What it cannot see is a literal made into one of them by hand, outside the kind's header:
`static_cast<KrdShelfType>(3)`, `KrdQueryType{5}`, a stored byte copied from a literal
(`KrdKindByte::Copied(9)`), a kind's field written through an unchecked name
(`KrdByteField::Computed("MEDIATYP")`). Those fail the check. Test files (`*_test.cpp`) are left
out of this part: their cases make numbers outside the kinds on purpose (an unknown type, a
value cut to one byte).

To add a kind, add a row to KINDS: its name, its header(s), the name pattern, and either the
uses of its constants or, for an enum class, its type names.
"""
import argparse
import os
import re
import sys

# Where the constant's name stands in a use pattern (a pattern without it captures an expression,
# and every constant in that expression counts).
N = "{name}"
# The enum classes of the kinds that the compiler checks (ENUMS below): a number of them in
# the code is refused as it compiles, except where a literal is made into one by hand.
NUMBER = r"-?(?:0[xX][0-9a-fA-F]+|\d+)"
# The one-byte fields of those kinds (storage/KrdKindField.h).
KIND_FIELDS = ("DOTYPE", "MEDIATYP", "SHELFTYP", "QRYTYPE")


KINDS = [
    {
        "kind": "data-object type",
        "headers": {"storage/KrdDOType.h"},
        "name": r"k\w*DOType(?:[A-Z]\w*)?",
        "enums": {"KrdDOType"},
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
        "enums": {"KrdMediaType", "MediaType", "MediaCategory"},
    },
    {
        "kind": "shelf type",
        "headers": {"datamodel/KrdShelfType.h"},
        "name": r"k\w*ShelfType(?:[A-Z]\w*)?",
        "enums": {"KrdShelfType"},
    },
    {
        "kind": "query type",
        "headers": {"datamodel/KrdQueryType.h"},
        # Not kQryType (the DO type of the query-type object) nor kQueryTypeTable (a table kind).
        "name": r"k\w+Q(?:ue)?ryType(?:[A-Z]\w*)?",
        "enums": {"KrdQueryType"},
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
        for use in kind.get("uses", ()):
            for found in re.findall(use.replace(N, r"(k\w+)"), text):
                names.update(re.findall(r"\bk\w+", found))
        used.append(names)
    return used


def kinds_of(name, type_name, used):
    return [kind for kind, names in zip(KINDS, used)
            if re.fullmatch(kind["name"], name) or name in names
            or type_name.split("::")[-1] in kind.get("types", ())]


def numbers_made(path, text):
    """The literals that the file makes into a number of a kind by hand, where the compiler
    cannot see them: (offset, message) for each."""
    if path.endswith("_test.cpp"):
        return []
    found = []
    for kind in KINDS:
        if "enums" not in kind or path in kind["headers"]:
            continue
        enums = "|".join(sorted(kind["enums"]))
        cast = rf"(?:\bstatic_cast<\s*(?:{enums})\s*>\s*\(|\b(?:{enums})\s*[({{])\s*{NUMBER}"
        home = " or ".join(sorted(kind["headers"]))
        for match in re.finditer(cast, text):
            found.append((match.start(), f"{match.group(0)}: a {kind['kind']} made of a bare "
                                         f"number: use its name in {home}"))
    for match in re.finditer(rf"\bKrdKindByte::Copied\(\s*{NUMBER}", text):
        found.append((match.start(), f"{match.group(0)}: a kind's stored byte made of a bare "
                                     f"number: write the kind's conversion of its name"))
    fields = "|".join(KIND_FIELDS)
    for match in re.finditer(rf'\bKrdByteField::Computed\(\s*"(?:{fields})"', text):
        found.append((match.start(), f"{match.group(0)}: a kind's field written through an "
                                     f"unchecked name: write it from its kind's byte"))
    return found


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
        for offset, message in sorted(numbers_made(path, text)):
            line = text.count("\n", 0, offset) + 1
            faults.append(f"{path}:{line}: {message}")
    for entry in sorted(allowed - used_allowances):
        faults.append(f"{entry}: kept by --allow but defines no such number any more: "
                      f"drop it from the list")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} number(s) defined outside their headers or made by hand")
        return 1
    print("each DO-type, data-source-type, navigator-type, media-flag, media-type, shelf-type and "
          "query-type number is defined in its header only, and none is made by hand")
    return 0


if __name__ == "__main__":
    sys.exit(main())
