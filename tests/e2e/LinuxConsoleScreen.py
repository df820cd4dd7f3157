#!/usr/bin/env python3
"""Reads a screenshot of the Linux text console (fbcon, cells of 8 x 16 pixels) the way a person
looks at it: the text of the rows, read glyph by glyph with the console's own font, and the
picture as cells of colours. The console has 16 colours; the picture's are yellow, magenta and
white (each dark or bright), on black.

As a tool:
  LinuxConsoleScreen.py SHOT.png|SHOT.ppm [--font FONT.psf] [--expected CELLS.txt]
prints the figures of the picture and the text rows read (with a font), and compares the picture
with an expected one cell by cell where one is given; exit status 1 where that differs.

An expected picture is a text file as kurvalina_expected_picture --blocks writes it: its first
line "TOP LEFT COLUMNS ROWS SIDE" (the picture's first row and column of cells, 0-based, its size
in cells and its side in picture pixels), then one line per row of cells, two hex digits per
cell, the console colour of the cell's top half and of its bottom half (0-7 as SGR 30-37, 8-f as
SGR 90-97; 0, black, where nothing is drawn).
"""

import argparse
import gzip
import struct
import sys
import zlib

CELL_WIDTH = 8
CELL_HEIGHT = 16
TEXT_ROWS = 5  # the rows above the picture the program's text may use

# The console's palette (fbcon's defaults), by the name of the picture colour each stands for.
NAMES = {0x000000: "black",
         0xaa5500: "yellow", 0xffff55: "yellow",
         0xaa00aa: "magenta", 0xff55ff: "magenta",
         0xaaaaaa: "white", 0xffffff: "white"}
# The console's 16 colours (fbcon's default palette), by their number in an expected picture.
PALETTE = (0x000000, 0xaa0000, 0x00aa00, 0xaa5500, 0x0000aa, 0xaa00aa, 0x00aaaa, 0xaaaaaa,
           0x555555, 0xff5555, 0x55ff55, 0xffff55, 0x5555ff, 0xff55ff, 0x55ffff, 0xffffff)
TEXT_COLOUR = 0xaaaaaa  # SGR 37 and the console's default foreground
# fbcon's underline cursor on a blank cell: the cell's two bottom pixel rows.
CURSOR = (0,) * (CELL_HEIGHT - 2) + (0xff, 0xff)


def read_image(path):
    """(width, height, RGB bytes) of a binary PPM or an 8-bit RGB PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"P6"):
        fields, i = [], 0
        while len(fields) < 4:
            while data[i:i + 1].isspace():
                i += 1
            start = i
            while not data[i:i + 1].isspace():
                i += 1
            fields.append(data[start:i])
        width, height = int(fields[1]), int(fields[2])
        return width, height, data[i + 1:i + 1 + 3 * width * height]
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        raise ValueError("%s is neither PPM nor PNG" % path)
    i, idat, width, height = 8, b"", 0, 0
    while i < len(data):
        length, kind = struct.unpack(">I4s", data[i:i + 8])
        body = data[i + 8:i + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                raise ValueError("%s is not an 8-bit RGB PNG" % path)
        elif kind == b"IDAT":
            idat += body
        i += 12 + length
    raw = zlib.decompress(idat)
    stride = 3 * width
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xff
            elif kind == 2:
                line[x] = (line[x] + up) & 0xff
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xff
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                near = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + near) & 0xff
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows)


def write_png(path, image):
    """An 8-bit RGB PNG of (width, height, RGB bytes), each row unfiltered."""
    width, height, rgb = image
    raw = b"".join(b"\0" + rgb[3 * width * y:3 * width * (y + 1)] for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class Font:
    """A console font (PSF 1 or 2, as setfont saves it) as the text each glyph's bitmap shows:
    bitmaps maps a glyph's rows (a tuple of ints, high bit on the left) to its first character."""

    def __init__(self, data):
        if data[:2] == b"\x1f\x8b":
            data = gzip.decompress(data)
        if data[:2] == b"\x36\x04":
            mode, size = data[2], data[3]
            count, height, width, offset = 512 if mode & 1 else 256, size, 8, 4
            has_table, row_bytes = mode & 6, 1
        elif data[:4] == b"\x72\xb5\x4a\x86":
            offset, flags, count, size, height, width = struct.unpack("<6I", data[8:32])
            has_table, row_bytes = flags & 1, (width + 7) // 8
        else:
            raise ValueError("not a PSF font")
        if width != CELL_WIDTH or height != CELL_HEIGHT:
            raise ValueError("a %d x %d font, not 8 x 16" % (width, height))
        glyphs = []
        for n in range(count):
            start = offset + n * size
            glyphs.append(tuple(data[start + row * row_bytes] for row in range(height)))
        chars = [[] for _ in range(count)]
        if has_table:
            i = offset + count * size
            version2 = data[:2] != b"\x36\x04"
            for n in range(count):
                while i < len(data):
                    if version2:
                        if data[i] == 0xff:
                            i += 1
                            break
                        if data[i] == 0xfe:  # a sequence of characters: not one cell's text
                            while i < len(data) and data[i] != 0xff:
                                i += 1
                            continue
                        length = 1 if data[i] < 0x80 else 2 if data[i] < 0xe0 else \
                            3 if data[i] < 0xf0 else 4
                        chars[n].append(data[i:i + length].decode("utf-8", "replace"))
                        i += length
                    else:
                        (code,) = struct.unpack("<H", data[i:i + 2])
                        i += 2
                        if code == 0xffff:
                            break
                        if code != 0xfffe:
                            chars[n].append(chr(code))
        else:
            chars = [[chr(n)] for n in range(count)]
        self.bitmaps = {}
        for glyph, names in zip(glyphs, chars):
            if names and glyph not in self.bitmaps:
                self.bitmaps[glyph] = names[0]
        # A blank cell reads as a space, whichever glyph drew it.
        self.bitmaps[(0,) * CELL_HEIGHT] = " "


class Screen:
    """A screenshot as cells of 8 x 16 pixels from the top left corner."""

    def __init__(self, image):
        self.width, self.height, self.rgb = image
        self.columns = self.width // CELL_WIDTH
        self.rows = self.height // CELL_HEIGHT

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i] << 16 | self.rgb[i + 1] << 8 | self.rgb[i + 2]

    def cell_pixels(self, row, column):
        x0, y0 = column * CELL_WIDTH, row * CELL_HEIGHT
        return [[self.pixel(x, y) for x in range(x0, x0 + CELL_WIDTH)]
                for y in range(y0, y0 + CELL_HEIGHT)]

    def bitmap(self, row, column):
        """The cell's lit pixels as a glyph's rows, and their colours."""
        pixels = self.cell_pixels(row, column)
        bitmap = tuple(sum(0x80 >> x for x, p in enumerate(line) if p) for line in pixels)
        return bitmap, {p for line in pixels for p in line if p}

    def read(self, row, column, font):
        """The cell's character as the font draws it, '?' where no glyph matches, and the
        colours of its lit pixels."""
        bitmap, colours = self.bitmap(row, column)
        return font.bitmaps.get(bitmap, "?"), colours

    def cursor(self, row, column):
        """Whether the cell shows the underline cursor on a blank cell."""
        return self.bitmap(row, column)[0] == CURSOR

    def text(self, row, font, cursor=None):
        """The row's text, blanks at the end left off, and the colours its glyphs are drawn in;
        the cursor's cell, (row, column), read as a blank."""
        read = [self.read(row, column, font) if (row, column) != cursor else (" ", set())
                for column in range(self.columns)]
        colours = set().union(*(c for _, c in read))
        return "".join(ch for ch, _ in read).rstrip(" "), colours

    def half_colours(self, row, column):
        """The cell as a block cell: the colour most pixels of its top half and of its bottom
        half have."""
        pixels = self.cell_pixels(row, column)
        half = CELL_HEIGHT // 2
        result = []
        for part in (pixels[:half], pixels[half:]):
            counts = {}
            for line in part:
                for p in line:
                    counts[p] = counts.get(p, 0) + 1
            result.append(max(sorted(counts), key=counts.get))
        return tuple(result)

    def is_block(self, row, column):
        """Whether each half of the cell is of one colour, as a block cell's halves are."""
        pixels = self.cell_pixels(row, column)
        half = CELL_HEIGHT // 2
        return all(len({p for line in part for p in line}) == 1
                   for part in (pixels[:half], pixels[half:]))


def picture_box(screen):
    """The cells the picture covers, (top, left, rows, columns): every cell with a lit pixel
    below the text rows and above the last row; None where there is none."""
    lit = [(row, column) for row in range(TEXT_ROWS, screen.rows - 1)
           for column in range(screen.columns)
           if any(p for line in screen.cell_pixels(row, column) for p in line)]
    if not lit:
        return None
    top, bottom = min(r for r, _ in lit), max(r for r, _ in lit)
    left, right = min(c for _, c in lit), max(c for _, c in lit)
    return top, left, bottom - top + 1, right - left + 1


def longest_run(points, along):
    """The longest run of neighbouring points on one line: (length, first point, last point);
    along 0 runs horizontally, 1 vertically."""
    best = (0, None, None)
    across = 1 - along
    lines = {}
    for p in points:
        lines.setdefault(p[across], []).append(p[along])
    for key, values in lines.items():
        values.sort()
        start = previous = values[0]
        for v in values[1:] + [None]:
            if v is not None and v == previous + 1:
                previous = v
                continue
            if previous - start + 1 > best[0]:
                ends = [(start, key), (previous, key)] if along == 0 else \
                    [(key, start), (key, previous)]
                best = (previous - start + 1, ends[0], ends[1])
            if v is not None:
                start = previous = v
    return best


def figures(screen):
    """What the picture on the screen measures, as a dict: its box in cells, the share of the
    box's pixels that are neither black nor a picture colour, the share of its cells that are
    not block cells, and each axis: the box of its pixels and its longest straight run."""
    box = picture_box(screen)
    result = {"box": box}
    if box is None:
        return result
    top, left, rows, columns = box
    counts, exact = {}, {}
    yellow, magenta = [], []
    not_blocks = 0
    for row in range(top, top + rows):
        for column in range(left, left + columns):
            not_blocks += not screen.is_block(row, column)
    for y in range(top * CELL_HEIGHT, (top + rows) * CELL_HEIGHT):
        for x in range(left * CELL_WIDTH, (left + columns) * CELL_WIDTH):
            colour = screen.pixel(x, y)
            exact[colour] = exact.get(colour, 0) + 1
            name = NAMES.get(colour, "other")
            counts[name] = counts.get(name, 0) + 1
            if name == "yellow":
                yellow.append((x, y))
            elif name == "magenta":
                magenta.append((x, y))
    total = sum(counts.values())
    result["pixels"] = counts
    result["colours"] = exact
    result["other share"] = counts.get("other", 0) / total
    result["not blocks"] = not_blocks
    result["cells"] = rows * columns
    for name, points, along in (("yellow", yellow, 0), ("magenta", magenta, 1)):
        if not points:
            result[name] = None
            continue
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        result[name] = {"pixels": len(points), "x": (min(xs), max(xs)), "y": (min(ys), max(ys)),
                        "run": longest_run(points, along)}
    return result


def describe(found):
    """The figures as lines of text."""
    box = found["box"]
    if box is None:
        return ["picture: nothing lit below the text rows"]
    top, left, rows, columns = box
    lines = ["picture: %d x %d cells (%d x %d px) from row %d, column %d" %
             (columns, rows, columns * CELL_WIDTH, rows * CELL_HEIGHT, top, left),
             "picture: %.2f %% of the box's pixels neither black nor a picture colour; "
             "pixels %s" % (100 * found["other share"],
                            ", ".join("%s %d" % kv for kv in sorted(found["pixels"].items()))),
             "picture: pixels by colour %s" % ", ".join(
                 "%06x %d" % kv for kv in sorted(found["colours"].items())),
             "picture: %d of %d cells are not block cells (a half of more than one colour)" %
             (found["not blocks"], found["cells"])]
    for name, axis in (("yellow", "horizontal"), ("magenta", "vertical")):
        a = found[name]
        if a is None:
            lines.append("%s %s axis: no pixels" % (name, axis))
            continue
        length, start, end = a["run"]
        lines.append("%s %s axis: %d pixels within x %d-%d, y %d-%d (cells %d-%d, rows %d-%d); "
                     "longest %s run %d px from %r to %r" %
                     (name, axis, a["pixels"], a["x"][0], a["x"][1], a["y"][0], a["y"][1],
                      a["x"][0] // CELL_WIDTH, a["x"][1] // CELL_WIDTH,
                      a["y"][0] // CELL_HEIGHT, a["y"][1] // CELL_HEIGHT, axis, length, start,
                      end))
    return lines


def read_expected(path):
    """An expected picture file: (top, left, rows of (top half, bottom half) colours)."""
    with open(path) as f:
        lines = f.read().splitlines()
    top, left, columns, rows, _ = (int(n) for n in lines[0].split())
    cells = []
    for line in lines[1:]:
        if len(line) != 2 * columns or any(c not in "0123456789abcdef" for c in line):
            raise ValueError("%s: %r is not %d pairs of console colours" % (path, line, columns))
        cells.append([(PALETTE[int(line[i], 16)], PALETTE[int(line[i + 1], 16)])
                      for i in range(0, len(line), 2)])
    if len(cells) != rows:
        raise ValueError("%s: %d rows of cells, not %d" % (path, len(cells), rows))
    return top, left, cells


def compare_cells(screen, expected, skipped=()):
    """The cells whose halves on the screen differ in colour from the expected picture's: a
    list of (row, column, on screen, expected). Every cell of the rows below the text rows and
    above the last row counts but the skipped ones (row, column): outside the expected picture's
    cells the screen must be black."""
    top, left, cells = expected
    wrong = []
    for row in range(TEXT_ROWS, screen.rows - 1):
        line = cells[row - top] if 0 <= row - top < len(cells) else []
        for column in range(screen.columns):
            if (row, column) in skipped:
                continue
            inside = 0 <= column - left < len(line)
            want = line[column - left] if inside else (0, 0)
            found = screen.half_colours(row, column)
            if found != want:
                wrong.append((row, column, found, want))
    return wrong


def describe_wrong(wrong):
    """The count of differing cells and the first few, as a line."""
    return "%d cells differ from the expected picture%s" % (len(wrong), "".join(
        "; row %d, column %d: %06x/%06x, expected %06x/%06x" % (r, c, f[0], f[1], w[0], w[1])
        for r, c, f, w in wrong[:5]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("shot")
    parser.add_argument("--font", help="the console's font, as setfont -O saves it")
    parser.add_argument("--expected", help="the expected picture as cells (see above)")
    args = parser.parse_args()
    screen = Screen(read_image(args.shot))
    print("screen: %d x %d cells" % (screen.columns, screen.rows))
    for line in describe(figures(screen)):
        print(line)
    if args.font:
        with open(args.font, "rb") as f:
            font = Font(f.read())
        for row in range(TEXT_ROWS):
            text, colours = screen.text(row, font)
            print("row %d: %r in %s" % (row, text, " ".join("%06x" % c for c in sorted(colours))))
    if args.expected:
        wrong = compare_cells(screen, read_expected(args.expected))
        print(describe_wrong(wrong))
        return 1 if wrong else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
