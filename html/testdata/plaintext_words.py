# Independent reader of the plain-text test: html5lib parses a page (code page 1252) and this
# script compares the words of its visible text with the words of the plain text given.
# Visible text: every text node outside "script" and "style", with a blank where each p, li,
# dt, dd, hr, br, td and th element starts; words are split at white space.
# Usage: plaintext_words.py <page> <plain text, UTF-8>; exit 0 when the words agree.
import sys

import html5lib
from xml.dom import Node

BLANK_MAKERS = {"p", "li", "dt", "dd", "hr", "br", "td", "th"}
HIDDEN = {"script", "style"}


def visible(node, out):
    for child in node.childNodes:
        if child.nodeType == Node.TEXT_NODE:
            out.append(child.data)
        elif child.nodeType == Node.ELEMENT_NODE:
            name = child.tagName.lower()
            if name in HIDDEN:
                continue
            if name in BLANK_MAKERS:
                out.append(" ")
            visible(child, out)


with open(sys.argv[1], "rb") as page:
    document = html5lib.parse(page.read(), treebuilder="dom", transport_encoding="windows-1252")
parts = []
visible(document, parts)
expected = "".join(parts).split()
with open(sys.argv[2], encoding="utf-8") as plain:
    actual = plain.read().split()
if expected != actual:
    for i, (a, b) in enumerate(zip(expected, actual)):
        if a != b:
            print("word %d: html5lib %r, plain text %r" % (i, a, b))
            break
    print("html5lib %d words, plain text %d words" % (len(expected), len(actual)))
    print("html5lib:", " ".join(expected))
    print("plain:   ", " ".join(actual))
    sys.exit(1)
print("agree: %d words" % len(expected))
