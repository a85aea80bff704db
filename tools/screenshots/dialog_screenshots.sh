#!/usr/bin/env bash
# Screenshots of the installer's windowed dialogs at their default sizes, on a virtual display:
# the choice dialog, the book-by-book dialog and the insert-disk prompt, each as the real
# program opens it on the sample disk set. Not part of `make test`; run it after a build:
#
#   tools/screenshots/dialog_screenshots.sh [OUT_FOLDER]
#
# BUILD_DIR names the build folder (default build); the pictures go to OUT_FOLDER (default
# <build>/screenshots/): choice.png, book-by-book.png, insert-disk.png, each cut to the dialog,
# and beside each the program's standard error (a Gtk warning shows there). Everything else
# stays in a temporary folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${BUILD_DIR:-build}
bin=$PWD/$build/bin
out=${1:-$PWD/$build/screenshots}
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# One virtual display whose screen is kept in a file (XWD form) that can be read at any time.
mkdir -p "$work/fb"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -fbdir "$work/fb" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
export DISPLAY=:$(cat "$work/display")

# The sample disk set and a fresh prefix whose drive D: is its first disk (as tools/demo.sh).
export QUILLORA_PREFIX=$work/prefix
set_folder=$work/set
product=$set_folder/product
"$bin/make_diskset" "$set_folder" >/dev/null
drives=$QUILLORA_PREFIX/drives
if [[ ! -d $drives ]]; then
    mkdir -p "$QUILLORA_PREFIX/drive_c" "$drives"
    ln -s ../drive_c "$drives/c:"
    ln -s / "$drives/z:"
fi
ln -sfn "$set_folder/disk1" "$drives/d:"

# Starts the program with the arguments, waits for its dialog to be drawn, writes the screen
# (cut to the dialog) as NAME.png, and ends the program.
shoot() {
    local name=$1
    shift
    "$bin/ShelfLoader" --ui=windowed "$@" 2>"$out/$name.stderr.txt" &
    program_pid=$!
    sleep "${SHOT_WAIT:-4}"
    /usr/bin/python3 tools/screenshots/xwd_to_png.py "$work/fb/Xvfb_screen0" "$out/$name.png"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

shoot choice FirstStage 'D:\' "$product"
shoot book-by-book FirstStage 'D:\' "$product" 0 3
# Every book recorded in full, then the install stage started with disk 3 in the drive: it
# asks for disk 1 first.
"$bin/ShelfLoader" --ui=headless FirstStage 'D:\' "$product" 0 1 >/dev/null
ln -sfn "$set_folder/disk3" "$drives/d:"
shoot insert-disk SecondStage 'D:\' "$product"
echo "screenshots in $out"
