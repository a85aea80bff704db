# The reference of oeb_import_bench: libxml2 (through lxml) parses each document of a package,
# finds its headings and images, gathers each heading's text and reads the src of each img, as
# the import's content walk does with its own scanner. The elements are found by libxml2's own
# walk (iter with the names asked for, in any namespace), so that Python touches only the
# headings and images, not every element. Usage: oeb_import_reference.py <rounds>
# <document>...; prints the best wall time of the rounds in seconds (the files are read inside
# the timed part, as ours reads them).
import sys
import time

from lxml import etree

HEADINGS = {"h1", "h2", "h3", "h4", "h5", "h6"}
WANTED = ["{*}" + name for name in sorted(HEADINGS)] + ["{*}img"]


def walk(paths):
    headings = 0
    sources = 0
    for path in paths:
        root = etree.parse(path).getroot()
        for element in root.iter(*WANTED):
            if element.tag.rsplit("}", 1)[-1] == "img":
                if element.get("src") is not None:
                    sources += 1
            else:
                headings += 1
                "".join(element.itertext())
    return headings, sources


best = None
counts = None
for _ in range(int(sys.argv[1])):
    start = time.perf_counter()
    counts = walk(sys.argv[2:])
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print("%.6f %d %d" % (best, counts[0], counts[1]))
