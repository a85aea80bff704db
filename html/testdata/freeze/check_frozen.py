"""An independent reader of a frozen web page: checks every page of a freeze folder.

Usage: check_frozen.py FOLDER

Each .html/.htm file of the folder must parse without error under html5lib; every src, href
and background of the tags the freeze handles (and the target of a refresh) must name a file
of the folder, or be a "mailto:" or "#" link; no element may be a script, hold an "on..."
attribute or an attribute whose value is a "javascript:" or "vbscript:" address. Prints one
line per problem and exits 1 when there is any, else prints "ok".
"""
import os
import re
import sys

import html5lib

HANDLED = {"a", "area", "body", "td", "th", "frame", "iframe", "img", "image", "embed",
           "bgsound", "link", "param", "meta", "form", "base"}
SCRIPT_SCHEME = re.compile(r"^(javascript|vbscript):", re.IGNORECASE)


def scheme_text(value):
    # As a browser reads a scheme: controls, blanks, tabs and line ends ignored.
    return "".join(c for c in value if ord(c) > 0x20)


def check_target(problems, page, files, tag, attribute, value):
    value = value.strip()
    if value.startswith("#") or value.lower().startswith("mailto:"):
        return
    if value not in files:
        problems.append(f"{page}: <{tag} {attribute}={value!r}> names no file of the folder")


def check_page(folder, page, files, problems):
    with open(os.path.join(folder, page), "rb") as stream:
        data = stream.read()
    parser = html5lib.HTMLParser(namespaceHTMLElements=False)
    document = parser.parse(data)
    for position, code, details in parser.errors:
        problems.append(f"{page}: parse error {code} at {position} {details}")
    for element in document.iter():
        tag = element.tag if isinstance(element.tag, str) else ""
        if tag == "script":
            problems.append(f"{page}: a script element")
        for name, value in element.attrib.items():
            if name.lower().startswith("on"):
                problems.append(f"{page}: <{tag} {name}> is an event handler")
            if SCRIPT_SCHEME.match(scheme_text(value)):
                problems.append(f"{page}: <{tag} {name}={value!r}> is a script address")
        if tag not in HANDLED:
            continue
        for attribute in ("src", "href", "background"):
            if attribute in element.attrib and not (tag == "link" and
                                                    element.attrib.get("rel") != "stylesheet"):
                check_target(problems, page, files, tag, attribute, element.attrib[attribute])
        if tag == "param" and element.attrib.get("name", "").lower() == "movie":
            check_target(problems, page, files, tag, "value", element.attrib.get("value", ""))
        if tag == "form" and "action" in element.attrib:
            problems.append(f"{page}: a form keeps its action")
        if tag == "base":
            problems.append(f"{page}: a base element")
        if tag == "meta" and element.attrib.get("http-equiv", "").lower() == "refresh":
            content = element.attrib.get("content", "")
            target = content.split("=", 1)[1] if "=" in content else ""
            check_target(problems, page, files, tag, "content", target)


def main():
    folder = sys.argv[1]
    files = set(os.listdir(folder))
    problems = []
    for page in sorted(files):
        if page.lower().endswith((".html", ".htm")):
            check_page(folder, page, files, problems)
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
