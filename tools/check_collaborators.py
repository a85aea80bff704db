#!/usr/bin/env python3
"""Checks that the collaborators of an object stand in layers and never call round through it.

Usage: check_collaborators.py SOURCE_ROOT --object CLASS --object-files GLOB,...
                              --collaborator MEMBER=GLOB,... [--collaborator ...]
                              [--through NAME] [--allow MEMBER:OPERATION,...]

An object (a class such as the media object) owns collaborators (members such as m_Locator,
m_Exporter, m_PageBuilder), each of which holds a reference to the object (--through, m_Media by
default) and references to the collaborators below it. The object's operations either do their
work themselves or hand it, at once or through another of its operations, to a collaborator. A
collaborator that calls the object for an operation that reaches a collaborator calls round
through the object: into another collaborator, which it should be given when it stands below
(or which should not be needed when it stands above), or back into itself.

The collaborators are given from the lowest up: a collaborator's files that include the header
of one above it fail.

Reads the bodies of the object's operations in --object-files (inline in its header and
defined as CLASS::Operation in its sources), finds which of them reach which collaborators (a
collaborator member, a collaborator class's static operation, or another operation of the
object that reaches one) and fails for every call through the object's reference in a
collaborator's files to such an operation. A pair of --allow (calls that cannot yet go direct)
that no longer matches a call also fails, so that the list only shrinks.
"""
import argparse
import glob
import os
import re
import sys
from collections import defaultdict

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "static_cast",
            "dynamic_cast", "const_cast", "reinterpret_cast", "decltype", "alignof", "noexcept"}


def strip_comments_and_strings(in_text):
    """The text with comments, string and character literals blanked (line breaks kept)."""
    out = []
    i = 0
    n = len(in_text)
    while i < n:
        c = in_text[i]
        if in_text.startswith("//", i):
            end = in_text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif in_text.startswith("/*", i):
            end = in_text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", in_text[i:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and in_text[j] != c:
                j += 2 if in_text[j] == "\\" else 1
            out.append(c + re.sub(r"[^\n]", " ", in_text[i + 1:j]) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def matching(in_text, in_open, in_left, in_right):
    """The index just past the bracket that closes the one at in_open."""
    depth = 0
    for i in range(in_open, len(in_text)):
        if in_text[i] == in_left:
            depth += 1
        elif in_text[i] == in_right:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(in_text)


def name_before_parameters(in_text, in_close):
    """The name of the function whose parameter list closes at in_close ("(" ... ")")."""
    depth = 0
    i = in_close
    while i >= 0:
        if in_text[i] == ")":
            depth += 1
        elif in_text[i] == "(":
            depth -= 1
            if depth == 0:
                break
        i -= 1
    match = re.search(r"(~?[A-Za-z_]\w*)\s*$", in_text[:i])
    return match.group(1) if match else None


def class_body(in_text, in_class):
    """The text between the braces of the class's definition; empty when it is not there."""
    match = re.search(r"\bclass\s+" + in_class + r"\b[^;{]*\{", in_text)
    if not match:
        return ""
    return in_text[match.end() - 1:matching(in_text, match.end() - 1, "{", "}")]


def inline_bodies(in_body):
    """(operation, body) of each operation defined inside a class body (its own braces)."""
    bodies = []
    i = 1
    while i < len(in_body) - 1:
        if in_body[i] != "{":
            i += 1
            continue
        end = matching(in_body, i, "{", "}")
        head = in_body[max(0, i - 300):i]
        match = re.search(r"\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?$",
                          head)
        if match:
            name = name_before_parameters(in_body, i - len(head) + match.start())
            if name and name not in KEYWORDS:
                bodies.append((name, in_body[i:end]))
        i = end
    return bodies


def defined_bodies(in_text, in_class):
    """(operation, body) of each CLASS::Operation defined in a source file."""
    bodies = []
    for match in re.finditer(r"\b" + in_class + r"::(~?[A-Za-z_]\w*)\s*\(", in_text):
        close = matching(in_text, match.end() - 1, "(", ")")
        after = re.match(r"[^;{}]*?\{", in_text[close:])
        if not after or re.search(r"[;]", after.group(0)):
            continue
        brace = close + after.end() - 1
        bodies.append((match.group(1), in_text[brace:matching(in_text, brace, "{", "}")]))
    return bodies


def files_of(in_root, in_globs):
    found = []
    for pattern in in_globs.split(","):
        found += sorted(glob.glob(os.path.join(in_root, pattern)))
    return found


def read(in_path):
    with open(in_path, encoding="utf-8", errors="replace") as handle:
        return strip_comments_and_strings(handle.read())


def operations_reaching(in_root, in_class, in_files, in_members, in_classes):
    """{operation: {member, ...}}: the collaborators each operation of the object reaches."""
    bodies = defaultdict(list)
    for path in files_of(in_root, in_files):
        text = read(path)
        if path.endswith(".h"):
            for name, body in inline_bodies(class_body(text, in_class)):
                bodies[name].append(body)
        for name, body in defined_bodies(text, in_class):
            bodies[name].append(body)
    reached = defaultdict(set)
    calls = defaultdict(set)
    for name, texts in bodies.items():
        for body in texts:
            for member, collaborator_class in zip(in_members, in_classes):
                if re.search(r"\b" + member + r"\b", body) or \
                        re.search(r"\b" + collaborator_class + r"\s*::", body):
                    reached[name].add(member)
            for call in re.finditer(r"(?<![.>:\w])(?:this\s*->\s*)?([A-Za-z_]\w*)\s*\(", body):
                if call.group(1) in bodies and call.group(1) != name:
                    calls[name].add(call.group(1))
    changed = True
    while changed:
        changed = False
        for name, callees in calls.items():
            for callee in callees:
                if not reached[callee] <= reached[name]:
                    reached[name] |= reached[callee]
                    changed = True
    return {name: members for name, members in reached.items() if members}


def upward_includes(in_root, in_collaborators):
    """Faults for each include of a collaborator's header by a collaborator below it."""
    faults = []
    headers = [{os.path.basename(path) for path in files_of(in_root, files) if path.endswith(".h")}
               for _, _, files in in_collaborators]
    for index, (member, _, files) in enumerate(in_collaborators):
        above = {name: in_collaborators[upper][0]
                 for upper in range(index + 1, len(in_collaborators)) for name in headers[upper]}
        for path in files_of(in_root, files):
            with open(path, encoding="utf-8", errors="replace") as handle:
                text = handle.read()
            for include in re.finditer(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', text, re.M):
                name = os.path.basename(include.group(1))
                if name in above:
                    line = text.count("\n", 0, include.start()) + 1
                    faults.append("%s:%d: %s includes %s of %s, which stands above it" % (
                        os.path.relpath(path, in_root), line, member, name, above[name]))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--object", required=True)
    parser.add_argument("--object-files", required=True)
    parser.add_argument("--collaborator", action="append", default=[],
                        help="MEMBER=CLASS:GLOB,..., the lowest first")
    parser.add_argument("--through", default="m_Media")
    parser.add_argument("--allow", default="")
    arguments = parser.parse_args()

    collaborators = []
    for entry in arguments.collaborator:
        member, rest = entry.split("=", 1)
        collaborator_class, files = rest.split(":", 1)
        collaborators.append((member, collaborator_class, files))
    members = [member for member, _, _ in collaborators]
    reaching = operations_reaching(arguments.root, arguments.object, arguments.object_files,
                                   members, [cls for _, cls, _ in collaborators])
    allowed = {entry for entry in arguments.allow.split(",") if entry}
    used = set()
    faults = upward_includes(arguments.root, collaborators)
    through = re.compile(r"\b" + arguments.through + r"\s*(?:\.|->)\s*([A-Za-z_]\w*)\s*\(")
    for member, _, files in collaborators:
        for path in files_of(arguments.root, files):
            text = read(path)
            for call in through.finditer(text):
                operation = call.group(1)
                if operation not in reaching:
                    continue
                key = member + ":" + operation
                if key in allowed:
                    used.add(key)
                    continue
                line = text.count("\n", 0, call.start()) + 1
                faults.append("%s:%d: %s calls %s::%s through %s, which reaches %s" % (
                    os.path.relpath(path, arguments.root), line, member, arguments.object,
                    operation, arguments.through, ", ".join(sorted(reaching[operation]))))
    for key in sorted(allowed - used):
        faults.append("%s: kept by --allow but no longer called through %s: drop it from the list"
                      % (key, arguments.through))
    for fault in faults:
        print(fault)
    if faults:
        print("%d fault%s of the collaborators of %s" % (
            len(faults), "" if len(faults) == 1 else "s", arguments.object))
        return 1
    print("no collaborator of %s calls round through it or includes one above it"
          % arguments.object)
    return 0


if __name__ == "__main__":
    sys.exit(main())
