# The references of html_parse_bench: a page is parsed and its text collected, either by
# python3's html.parser (pure Python) or by libxml2's HTML parser through lxml (C underneath,
# the text gathered by its own iteration).
# Usage: html_parse_reference.py <page> <rounds> [html.parser|lxml]; prints the best processor
# time in seconds. The lxml side reads the file before the clock starts, as ours does.
import sys
import time
from html.parser import HTMLParser


class TextCollector(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []

    def handle_data(self, data):
        self.parts.append(data)


def walk(path):
    with open(path, "rb") as page:
        text = page.read().decode("latin-1")
    collector = TextCollector()
    collector.feed(text)
    collector.close()
    return "".join(collector.parts)


def best_of(rounds, run):
    best = None
    for _ in range(rounds):
        start = time.process_time()
        run()
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


rounds = int(sys.argv[2])
if len(sys.argv) > 3 and sys.argv[3] == "lxml":
    from lxml import etree

    with open(sys.argv[1], "rb") as page:
        data = page.read()
    # The page nests 10,000 levels deep: past libxml2's default limit of depth.
    parser = etree.HTMLParser(encoding="latin-1", huge_tree=True)

    def parse():
        root = etree.fromstring(data, parser)
        text = "".join(root.itertext())
        if len(text) == 0:
            raise SystemExit("lxml: no text")

    print("%.6f" % best_of(rounds, parse))
else:
    print("%.6f" % best_of(rounds, lambda: walk(sys.argv[1])))
