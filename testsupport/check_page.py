#!/usr/bin/python3
"""Checks generated HTML pages with readers that share nothing with the product's own parser.

Usage: check_page.py [--no-script] [--title TEXT] [--parse-errors] [--files] PAGE...

Each page (8-bit text, code page 1252) is read with python's html.parser and must be well formed
in the way the product's templates are written:
  - every element that is not void is closed, in the order it was opened, and nothing is closed
    that was not opened (no end tag for a void element);
  - no attribute is given twice in one tag (names compared without regard to case);
  - no placeholder is left: "**" may appear only in a page marker, a comment that is exactly
    "<!**name**>", which later page steps replace.

With --no-script, each page is also parsed by html5lib, as a browser builds its tree, and must
hold no script element but the page frame's load function (a VBScript element in the head).

With --parse-errors, every parse error that html5lib reports is a problem, but for the two that
the page frame and its markers make: the missing document type ("<HTML>" opens the page) and
each "<!" marker, which HTML reads as a bogus comment ("<!p1>", "<!**name**>",
"<!EMBEDDED=...>"). --title does the same and also wants the title as part of the page's
visible text (the text of every element outside script and style, entities decoded).

With --files, every picture the page names must be there: each "src" and "background"
attribute that is a "file:" address or a relative path (taken from the page's folder) must name
an existing file that is not empty; other addresses ("ql:", "http:" ...) are not looked at.

Prints one line per problem, "<page>:<line>:<column>: <problem>", and exits with 1 when there is
any, 0 otherwise; 2 for a usage error or a page that cannot be read.
"""

import os
import re
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

# Elements that never have an end tag (HTML's void elements and the older ones that the
# product's templates still use).
VOID_ELEMENTS = frozenset({
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
    "isindex", "keygen", "link", "meta", "param", "source", "spacer", "track", "wbr",
})

MARKER = re.compile(r"\*\*[^*<>]+\*\*")


class StructureChecker(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open_elements = []
        self.problems = []

    def problem(self, text, position=None):
        line, column = position if position else self.getpos()
        self.problems.append((line, column + 1, text))

    def check_attributes(self, tag, attrs):
        seen = set()
        for name, value in attrs:
            if name in seen:
                self.problem(f"attribute {name!r} given twice in <{tag}>")
            seen.add(name)
            if "**" in name or (value is not None and "**" in value):
                self.problem(f"placeholder left in attribute {name!r} of <{tag}>: {value!r}")

    def handle_starttag(self, tag, attrs):
        self.check_attributes(tag, attrs)
        if tag not in VOID_ELEMENTS:
            self.open_elements.append((tag, self.getpos()))

    def handle_startendtag(self, tag, attrs):
        self.check_attributes(tag, attrs)

    def handle_endtag(self, tag):
        if tag in VOID_ELEMENTS:
            self.problem(f"end tag of the void element <{tag}>")
            return
        if not self.open_elements:
            self.problem(f"</{tag}> closes nothing that is open")
            return
        top, opened = self.open_elements[-1]
        if top == tag:
            self.open_elements.pop()
            return
        self.problem(f"</{tag}> while <{top}> (line {opened[0]}, column {opened[1] + 1}) is open")
        # Recover as a browser would: close up to the matching element when one is open.
        names = [name for name, _ in self.open_elements]
        if tag in names:
            del self.open_elements[len(names) - 1 - names[::-1].index(tag):]

    def handle_data(self, data):
        if "**" in data:
            self.problem(f"placeholder left in the text: {data.strip()!r}")

    def handle_comment(self, data):
        if "**" in data and not MARKER.fullmatch(data):
            self.problem(f"placeholder left in a comment: {data!r}")

    def handle_decl(self, decl):
        if "**" in decl:
            self.problem(f"placeholder left in a declaration: {decl!r}")

    def unknown_decl(self, data):
        self.handle_decl(data)

    def finish(self):
        self.close()
        for tag, opened in self.open_elements:
            self.problem(f"<{tag}> is never closed", opened)
        return self.problems


def check_structure(text):
    checker = StructureChecker()
    checker.feed(text)
    return checker.finish()


def visible_text(element, out):
    tag = element.tag if isinstance(element.tag, str) else None
    if tag is not None and tag.lower() not in ("script", "style") and element.text:
        out.append(element.text)
    for child in element:
        visible_text(child, out)
        if child.tail:
            out.append(child.tail)


def check_browser_tree(text, title):
    import html5lib

    problems = []
    document = html5lib.parse(text, treebuilder="etree", namespaceHTMLElements=False)
    # The page frame's load function: a VBScript element in the head (no browser here runs it).
    load_functions = set()
    for head in document.iter("head"):
        for element in head:
            if (isinstance(element.tag, str) and element.tag.lower() == "script"
                    and element.get("language", "").lower() == "vbscript"):
                load_functions.add(id(element))
    for element in document.iter():
        if (isinstance(element.tag, str) and element.tag.lower() == "script"
                and id(element) not in load_functions):
            problems.append((0, 0, f"a script element: {''.join(element.itertext())!r}"))
    words = []
    visible_text(document, words)
    if title is not None and title not in "".join(words):
        problems.append((0, 0, f"the title {title!r} is not in the visible text"))
    return problems


# The parse errors of the page frame and its markers.
FRAME_ERRORS = frozenset({"expected-doctype-but-got-start-tag", "expected-dashes-or-doctype"})


def check_parse_errors(text):
    import html5lib

    parser = html5lib.HTMLParser(namespaceHTMLElements=False)
    parser.parse(text)
    return [(line, column, f"parse error {code} {data or ''}".rstrip())
            for (line, column), code, data in parser.errors if code not in FRAME_ERRORS]


# The attributes that name a file the page shows.
FILE_ATTRIBUTES = frozenset({"src", "background"})


class FileCollector(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.files = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in FILE_ATTRIBUTES and value:
                self.files.append((self.getpos(), tag, name, value))

    handle_startendtag = handle_starttag


def check_files(text, page):
    collector = FileCollector()
    collector.feed(text)
    collector.close()
    problems = []
    for (line, column), tag, name, value in collector.files:
        address = urlsplit(value)
        if address.scheme == "file":
            path = unquote(address.path)
        elif address.scheme or value.startswith("//"):
            continue
        else:
            path = os.path.join(os.path.dirname(page), unquote(address.path))
        if not os.path.isfile(path):
            problems.append((line, column + 1, f"{name} of <{tag}> names a missing file: {value}"))
        elif os.path.getsize(path) == 0:
            problems.append((line, column + 1, f"{name} of <{tag}> names an empty file: {value}"))
    return problems


def main(argv):
    title = None
    no_script = False
    parse_errors = False
    files = False
    pages = []
    arguments = iter(argv)
    for argument in arguments:
        if argument == "--no-script":
            no_script = True
        elif argument == "--parse-errors":
            parse_errors = True
        elif argument == "--files":
            files = True
        elif argument == "--title":
            title = next(arguments, None)
            if title is None:
                print("--title needs a text", file=sys.stderr)
                return 2
        else:
            pages.append(argument)
    if not pages:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    failed = False
    for page in pages:
        try:
            with open(page, "rb") as stream:
                text = stream.read().decode("cp1252", errors="replace")
        except OSError as error:
            print(f"{page}: {error}", file=sys.stderr)
            return 2
        problems = check_structure(text)
        if no_script or title is not None:
            problems += check_browser_tree(text, title)
        if parse_errors:
            problems += check_parse_errors(text)
        if files:
            problems += check_files(text, page)
        for line, column, problem in problems:
            print(f"{page}:{line}:{column}: {problem}")
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
