#!/usr/bin/env python3
"""Tests of LinuxConsoleScreen.py, the reader of the Linux console's screenshots, on screens
painted here: a judge that misreads would pass or fail the console check for the wrong reason."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import LinuxConsoleScreen as console  # noqa: E402

WIDTH, HEIGHT = 1024, 768


def blank():
    return bytearray(3 * WIDTH * HEIGHT)


def paint(rgb, x0, y0, x1, y1, colour):
    """Fills the pixels x0 <= x < x1, y0 <= y < y1."""
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = 3 * (y * WIDTH + x)
            rgb[i:i + 3] = bytes(((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff))


def screen(rgb):
    return console.Screen((WIDTH, HEIGHT, bytes(rgb)))


# Two glyphs of 8 x 16: a bar on the left for "I", a box for "■"; glyph 0 is blank.
BAR = bytes([0x80] * 16)
BOX = bytes([0] * 4 + [0x7e] * 8 + [0] * 4)


def psf2(glyphs, chars):
    header = struct.pack("<8I", 0x864ab572, 0, 32, 1, len(glyphs), 16, 16, 8)
    table = b"".join("".join(c).encode() + b"\xff" for c in chars)
    return header + b"".join(glyphs) + table


def psf1(glyphs, chars):
    padded = glyphs + [bytes(16)] * (256 - len(glyphs))
    chars = chars + [[]] * (256 - len(chars))
    table = b"".join(b"".join(struct.pack("<H", ord(c)) for c in cs) + b"\xff\xff"
                     for cs in chars)
    return bytes([0x36, 0x04, 2, 16]) + b"".join(padded) + table


class FontTest(unittest.TestCase):
    def check_reads(self, font):
        rgb = blank()
        for i, glyph in enumerate((BAR, BOX, BAR)):
            for y, bits in enumerate(glyph):
                for x in range(8):
                    if bits & (0x80 >> x):
                        paint(rgb, 8 * i + x, 16 + y, 8 * i + x + 1, 16 + y + 1, 0xaaaaaa)
        self.assertEqual(screen(rgb).text(1, font), ("I■I", {0xaaaaaa}))
        self.assertEqual(screen(rgb).text(0, font), ("", set()))

    def test_psf2_glyphs_read_as_their_first_character(self):
        self.check_reads(console.Font(psf2([bytes(16), BAR, BOX], [[" "], ["I", "l"], ["■"]])))

    def test_psf1_glyphs_read_as_their_first_character(self):
        self.check_reads(console.Font(psf1([bytes(16), BAR, BOX], [[" "], ["I"], ["■"]])))

    def test_an_unknown_glyph_reads_as_a_question_mark(self):
        rgb = blank()
        paint(rgb, 0, 0, 3, 3, 0xaaaaaa)
        font = console.Font(psf2([bytes(16), BAR], [[" "], ["I"]]))
        self.assertEqual(screen(rgb).text(0, font)[0], "?")

    def test_lat15_reads_its_own_glyph(self):
        path = "/usr/share/consolefonts/Lat15-Fixed16.psf.gz"
        if not os.path.exists(path):
            self.skipTest("no console-setup fonts")
        with open(path, "rb") as f:
            font = console.Font(f.read())
        self.assertIn("A", font.bitmaps.values())
        self.assertIn("♦", font.bitmaps.values())


class CellsTest(unittest.TestCase):
    def test_half_blocks_read_by_their_halves(self):
        rgb = blank()
        paint(rgb, 80, 160, 88, 168, 0xffff55)  # row 10, column 10: upper half yellow
        paint(rgb, 88, 168, 96, 176, 0xaa00aa)  # column 11: lower half magenta
        paint(rgb, 96, 160, 104, 176, 0xffffff)  # column 12: full block white
        s = screen(rgb)
        self.assertEqual(s.half_colours(10, 10), (0xffff55, 0))
        self.assertEqual(s.half_colours(10, 11), (0, 0xaa00aa))
        self.assertEqual(s.half_colours(10, 12), (0xffffff, 0xffffff))
        self.assertTrue(s.is_block(10, 10))

    def test_a_glyph_is_no_block_cell(self):
        rgb = blank()
        paint(rgb, 82, 164, 86, 172, 0xffff55)
        self.assertFalse(screen(rgb).is_block(10, 10))

    def test_expected_picture_compared_cell_by_cell(self):
        rgb = blank()
        paint(rgb, 80, 160, 88, 168, 0xffff55)
        paint(rgb, 96, 160, 104, 176, 0xaaaaaa)
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("9 2 9 2 18\n" + "00" * 9 + "\n" + "00" * 8 + "b0\n")
        try:
            expected = console.read_expected(f.name)
        finally:
            os.unlink(f.name)
        top, left, cells = expected
        self.assertEqual((top, left), (9, 2))
        self.assertEqual(cells[1][8], (0xffff55, 0))
        s = screen(rgb)
        # The grey block is not in the expected picture, the yellow half is.
        self.assertEqual(console.compare_cells(s, expected),
                         [(10, 12, (0xaaaaaa, 0xaaaaaa), (0, 0))])
        self.assertEqual(console.compare_cells(s, expected, {(10, 12)}), [])

    def test_a_dark_colour_for_a_bright_one_is_wrong(self):
        rgb = blank()
        paint(rgb, 0, 6 * 16, 8, 6 * 16 + 16, 0xaa00aa)
        expected = (6, 0, [[(0xff55ff, 0xff55ff)]])
        self.assertEqual(console.compare_cells(screen(rgb), expected),
                         [(6, 0, (0xaa00aa, 0xaa00aa), (0xff55ff, 0xff55ff))])

    def test_a_picture_row_above_the_expected_one_is_wrong(self):
        rgb = blank()
        paint(rgb, 0, 5 * 16, 8, 5 * 16 + 16, 0xff55ff)
        self.assertEqual(console.compare_cells(screen(rgb), (6, 0, [[(0xff55ff, 0xff55ff)]])),
                         [(5, 0, (0xff55ff, 0xff55ff), (0, 0)),
                          (6, 0, (0, 0), (0xff55ff, 0xff55ff))])

    def test_the_expected_picture_file_is_checked(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("5 0 2 1 4\nb0g0\n")
        try:
            with self.assertRaises(ValueError):
                console.read_expected(f.name)
        finally:
            os.unlink(f.name)


class FiguresTest(unittest.TestCase):
    def test_axes_box_and_strange_pixels_measured(self):
        rgb = blank()
        paint(rgb, 16, 400, 216, 402, 0xffff55)  # a yellow line 200 px long
        paint(rgb, 250, 100, 251, 600, 0xaa00aa)  # a magenta line 500 px high
        paint(rgb, 300, 300, 302, 302, 0x55ff55)  # 4 green pixels
        paint(rgb, 8, 20, 20, 30, 0xaaaaaa)  # text above the picture: not part of it
        found = console.figures(screen(rgb))
        self.assertEqual(found["box"], (6, 2, 32, 36))
        self.assertEqual(found["yellow"]["x"], (16, 215))
        self.assertEqual(found["yellow"]["run"][0], 200)
        self.assertEqual(found["magenta"]["y"], (100, 599))
        self.assertEqual(found["magenta"]["run"], (500, (250, 100), (250, 599)))
        self.assertEqual(found["pixels"]["other"], 4)
        self.assertAlmostEqual(found["other share"], 4 / (32 * 16 * 36 * 8))
        # Cells split by a line: 25 of the yellow one, 32 of the magenta one, and the green
        # pixels' cell.
        self.assertEqual(found["not blocks"], 25 + 32 + 1)

    def test_nothing_below_the_text_is_no_picture(self):
        rgb = blank()
        paint(rgb, 0, 0, 8, 16, 0xaaaaaa)
        self.assertEqual(console.figures(screen(rgb)), {"box": None})


class PngTest(unittest.TestCase):
    def test_written_png_reads_back(self):
        rgb = blank()
        paint(rgb, 5, 7, 9, 8, 0x123456)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "shot.png")
            console.write_png(path, (WIDTH, HEIGHT, bytes(rgb)))
            self.assertEqual(console.read_image(path), (WIDTH, HEIGHT, bytes(rgb)))


if __name__ == "__main__":
    unittest.main()
