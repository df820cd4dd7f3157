"""The braille picture as a terminal without pictures shows it (gnome-terminal, urxvt): its cells
compared with the expected ones, its blank cells black, and its shape square on screen. For a
TerminalRun that reads its screen's rows, braille included, through raw_screen()."""

import argparse
import os
import subprocess

import RealTerminalRun as base

BLANK_BRAILLE = "\u2800"


def expected_tool():
    """The helper that writes the expected pictures, as the run was told."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--expected-picture", required=True)
    return parser.parse_known_args()[0].expected_picture


class BraillePicture:
    picture_rows = None  # the expected braille rows, once checked

    def cells(self):
        """Columns and rows of the text area as it is now."""
        area = self.text_area()
        if not area:
            return None
        return area[2] // self.cell[0], area[3] // self.cell[1]

    def screen_text(self):
        """The screen's text lines; the braille picture is checked on its own, so its cells read
        as blanks here."""
        raw = self.raw_screen()
        if raw is None:
            return None
        text = "\n".join(raw)
        return self.keep_text("".join(" " if "\u2800" <= c <= "\u28ff" else c for c in text))

    def expected_cells(self, columns, rows):
        """(first row, rows of braille) for a window of columns x rows cells of the cell size
        measured."""
        path = os.path.join(self.out, "expected-cells.txt")
        subprocess.run([expected_tool(), "--cells", str(columns), str(rows), path,
                        str(self.cell[0]), str(self.cell[1])],
                       check=True, timeout=base.TOOL_TIMEOUT, capture_output=True)
        lines = base.read_text(path).split("\n")
        return int(lines[0]), [line for line in lines[1:] if line]

    def check_braille(self, square=True):
        """The braille cells on screen equal the expected ones for the window's size, and the
        picture is square where asked."""
        size = self.cells()
        self.checks.note("%s: %r cells, text area %r" % (self.name, size, self.text_area()))
        if not size:
            return
        try:
            top, expected = self.expected_cells(*size)
        except (OSError, subprocess.SubprocessError, ValueError) as error:
            self.checks.expect(False, "%s: no expected braille picture for %d x %d cells: %s" %
                               ((self.name,) + size + (error,)))
            return
        self.picture_top, self.picture_rows = top, expected
        found = []

        def braille_matches():
            nonlocal found
            raw = self.raw_screen() or []
            found = [line[:len(expected[0])] if expected else line
                     for line in raw[top:top + len(expected)]]
            return found == expected

        matched = base.wait_for(braille_matches, base.STEP_TIMEOUT, interval=0.5)
        with open(os.path.join(self.out, "braille-found.txt"), "w") as f:
            f.write("\n".join(found) + "\n")
        wrong = [(r + top, c) for r, (want, have) in enumerate(zip(expected, found))
                 for c in range(len(want)) if c >= len(have) or have[c] != want[c]]
        self.checks.expect(
            matched, "%s: the braille picture from row %d equals the expected %d rows for %d x %d "
            "cells: %d cells differ (row, column) %r, %d rows found" %
            ((self.name, top + 1, len(expected)) + size + (len(wrong), wrong[:5], len(found))))
        if square:
            self.check_square()

    def check_square(self):
        """The braille picture is square on screen within 5 %: the yellow axis spans its width,
        the magenta one its height."""
        shot = base.screenshot(self.env, os.path.join(self.out, "square.ppm"))
        if not self.checks.expect(shot, "%s: a screenshot for the picture's shape" % self.name):
            return
        width, height, _ = shot
        xs, ys = [], []
        for y in range(height):
            for x in range(width):
                value = base.pixel(shot, x, y)
                if value == 0xffff00:
                    xs.append(x)
                elif value == 0xff00ff:
                    ys.append(y)
        if not self.checks.expect(xs and ys, "%s: both axes show" % self.name):
            return
        wide, high = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
        self.checks.note("%s: the picture spans %d x %d pixels" % (self.name, wide, high))
        self.checks.expect(abs(high / wide - 1) <= 0.05,
                           "%s: the braille picture is square within 5 %%: %d x %d pixels" %
                           (self.name, wide, high))

    def picture_wrong(self, shot, expected, covered):
        """Pixels of blank braille cells that are not black: the picture's ground."""
        if not self.picture_rows:
            return [(0, 0, None, None)]
        ox, oy = self.origin()
        cw, ch = self.cell
        wrong = []
        for r, line in enumerate(self.picture_rows):
            row = self.picture_top + r
            for c, char in enumerate(line):
                if char != BLANK_BRAILLE:
                    continue
                for y in range(row * ch, (row + 1) * ch):
                    for x in range(c * cw, (c + 1) * cw):
                        value = base.pixel(shot, ox + x, oy + y)
                        if value != 0:
                            wrong.append((x, y, value, 0))
        return wrong

    def outside_picture(self, shot, side, covered):
        """Pixels of cells outside the braille picture and the text that are not black."""
        if not self.picture_rows:
            return [(0, 0, None, None)]
        picture = {(self.picture_top + r, c) for r, line in enumerate(self.picture_rows)
                   for c in range(len(line))}
        return base.TerminalRun.outside_picture(self, shot, 0, covered | picture)
