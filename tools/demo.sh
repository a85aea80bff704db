#!/usr/bin/env bash
# `make demo`: installs the sample disk set into a fresh library, headless, and lists the new
# shelves. Everything stays under <build>/demo/ and runs offline:
#   1. make_diskset writes the three disks and a product folder with a fresh library;
#   2. a fresh prefix (QUILLORA_PREFIX) whose drive map has D: on disk 1;
#   3. the choice stage with option 0 preselected (each book's default) records the actions;
#   4. the install stage carries them out with a progress bar; the disk prompts for disks 2
#      and 3 are answered by pointing D: at those disks (--disks), for that run only: the drive
#      map is checked to be as it was before the run;
#   5. shelf_list prints each shelf of the library with its books;
#   6. shelf_search searches the library's full text for a word of the sample's texts through
#      the reader's engines and prints the books and the articles that hold it;
#   7. shelf_pages writes the pages of the library's books, as the reader's engines generate
#      them, with an index page, into <build>/demo/pages/; each page the index links and each
#      picture a page names is checked to be there, and the index is named to open in a
#      browser.
# Run by the Makefile after the build; BUILD_DIR names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
bin=$PWD/$build/bin
demo=$PWD/$build/demo
set_folder=$demo/set
product=$set_folder/product

rm -rf "$demo"
mkdir -p "$demo"
export QUILLORA_PREFIX=$demo/prefix

"$bin/make_diskset" "$set_folder"

# D: on the first disk, in the drive map that the tools made in the fresh prefix (made here as
# the system makes it, C: its own folder and Z: the host's root, when they have not).
drives=$QUILLORA_PREFIX/drives
if [[ ! -d $drives ]]; then
    mkdir -p "$QUILLORA_PREFIX/drive_c" "$drives"
    ln -s ../drive_c "$drives/c:"
    ln -s / "$drives/z:"
fi
ln -sfn "$set_folder/disk1" "$drives/d:"

echo "== the product folder, where the library goes (its Data folder): $product"
echo "   the prefix (QUILLORA_PREFIX: the drive map of the run, drives/): $QUILLORA_PREFIX"

echo "== choosing what to install (option 0: each book's default)"
"$bin/ShelfLoader" --ui=headless FirstStage 'D:\' "$product" 0 0

# Each drive of the map and where its link points.
drive_map() {
    local link
    for link in "$drives"/*; do
        printf '%s -> %s\n' "${link##*/}" "$(readlink "$link")"
    done
}

echo "== installing"
map_before=$(drive_map)
"$bin/ShelfLoader" --ui=headless \
    "--disks=$set_folder/disk1,$set_folder/disk2,$set_folder/disk3" \
    SecondStage 'D:\' "$product"
if [[ $(drive_map) != "$map_before" ]]; then
    echo "demo: the install stage left the drive map changed:" >&2
    drive_map >&2
    exit 1
fi

echo "== the shelves of the library"
"$bin/shelf_list" "$product"

echo "== a search of the library's full text"
"$bin/shelf_search" "$product" "café"

echo "== the pages of the library's books, as the reader's engines generate them"
pages=$demo/pages
"$bin/shelf_pages" "$product" "$pages"
# The index and every page it links are there, and so is every picture each of them names
# (the pages' checker of the tests, testsupport/check_page.py).
mapfile -t linked < <(grep -o '<a href="[^"]*"' "$pages/index.html" | sed 's/^<a href="//; s/"$//')
if [[ ${#linked[@]} -eq 0 ]]; then
    echo "demo: the index $pages/index.html links no page" >&2
    exit 1
fi
/usr/bin/python3 testsupport/check_page.py --files "$pages/index.html" "${linked[@]/#/$pages/}"
echo "checked: the index, its ${#linked[@]} pages and the pictures they name are there"
echo "== open $pages/index.html in a browser"
