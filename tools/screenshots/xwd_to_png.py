#!/usr/bin/python3
"""Writes the screen of a virtual display (the XWD file that `Xvfb -fbdir` keeps) as a PNG,
cut to the part that is not the empty black screen (the windows on it).

    xwd_to_png.py SCREEN_FILE OUT.png

Only the form Xvfb writes at depth 24 is read: ZPixmap, 32 bits a pixel, red, green and blue
masks 0xff0000, 0xff00 and 0xff. Prints the size of the picture written."""
import struct
import sys
import zlib


def read_screen(path):
    with open(path, "rb") as screen:
        data = screen.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    colours = fields[19]
    if pixmap_format != 2 or depth != 24 or bits_per_pixel != 32:
        sys.exit(f"{path}: not a 24-bit ZPixmap screen (format {pixmap_format}, depth {depth})")
    start = header_size + colours * 12
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + width * 4]
        row = bytearray(width * 3)
        for x in range(width):
            pixel = line[x * 4 : x * 4 + 4]
            b, g, r = (pixel[0], pixel[1], pixel[2]) if byte_order == 0 else (pixel[3], pixel[2], pixel[1])
            row[x * 3 : x * 3 + 3] = bytes((r, g, b))
        rows.append(bytes(row))
    return width, height, rows


def crop(width, height, rows):
    """The rows and columns that hold anything but black."""
    used_rows = [y for y in range(height) if any(rows[y])]
    if not used_rows:
        return 0, 0, width, height
    left, right = width, 0
    for y in used_rows:
        row = rows[y]
        for x in range(width):
            if row[x * 3] or row[x * 3 + 1] or row[x * 3 + 2]:
                left = min(left, x)
                break
        for x in range(width - 1, -1, -1):
            if row[x * 3] or row[x * 3 + 1] or row[x * 3 + 2]:
                right = max(right, x + 1)
                break
    return left, used_rows[0], right, used_rows[-1] + 1


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: xwd_to_png.py SCREEN_FILE OUT.png")
    width, height, rows = read_screen(sys.argv[1])
    left, top, right, bottom = crop(width, height, rows)
    cut = [row[left * 3 : right * 3] for row in rows[top:bottom]]
    write_png(sys.argv[2], right - left, bottom - top, cut)
    print(f"{sys.argv[2]}: {right - left}x{bottom - top}")


main()
