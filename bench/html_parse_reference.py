# The reference of html_parse_bench: python3's html.parser walks a page and collects its text.
# Usage: html_parse_reference.py <page> <rounds>; prints the best processor time in seconds.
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


best = None
for _ in range(int(sys.argv[2])):
    start = time.process_time()
    walk(sys.argv[1])
    elapsed = time.process_time() - start
    best = elapsed if best is None else min(best, elapsed)
print("%.6f" % best)
