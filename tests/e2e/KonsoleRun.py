"""Konsole for the real-terminal check (RealTerminalRun.py --terminal konsole): it answers the kitty
graphics query, so the picture comes as kitty graphics; it ignores resize requests, so at its
default size the picture is scaled down to fit the window.

Konsole runs with the xcb platform on the virtual display, in a home of its own with no profile,
on a session bus of the run's own. Its profile is given on the command line: the tab title is the
title the program sets (%w), which Konsole shows as the window title followed by its own name; no
scroll bar, no margin. The screen's text and the text area's place come through the accessibility
interface (at-spi), which Qt fills from Konsole's screen.

After the run the shell writes inside the picture and then scrolls it partly away: its text must
lie over the picture, the picture show around it as drawn, and nothing of either stay behind."""

import os
import subprocess
import time

import RealTerminalRun as base
import GnomeTerminalRun as gnome

TITLE_SUFFIX = " \u2014 Konsole"
# How far the accessible text area may lie from the cells on screen, in pixels.
FRAME_SLACK = 4
# The shell's commands after the run: the first writes inside the picture, the second scrolls
# the screen, the picture and the run's text partly out of the window.
AFTER_RUN = ("seq 14", "seq 20")
# Konsole paints a few milliseconds after its screen changed; the screenshot waits for it.
PAINT_WAIT = 1.0
BLACK = bytes(3)
# A pixel of a glyph on black at least this bright in every channel is nearly all glyph: drawn
# over a picture it keeps its colour within the slack, whatever lies below.
GLYPH_CORE = 0xE0
CORE_SLACK = 0x24
# The at-spi text of Konsole's terminal widget counts its cells from the top of the scrollback
# and gives as many as the screen has: once the screen scrolled, its end is past that count.
# Asked for far more, it gives the scrollback, the screen, and blank lines after them.
WHOLE_TEXT_PAST_COUNT = 100


class KonsoleRun(base.TerminalRun):
    """Konsole 22.12 with a profile from the command line."""

    name = "konsole"
    tools = ["Xvfb", "dbus-daemon", "konsole", "/usr/bin/python3", "xdotool", "xwininfo",
             "import"]
    title_stack = False  # CSI 22 t and 23 t do nothing in Konsole 22.12: the last title stays
    keeps_window = True  # it ignores the size asked for in pixels

    def start(self, command):
        self.fresh_home()
        self.env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                        QT_ACCESSIBILITY="1")
        gnome.start_session_bus(self)
        process = self.processes.start("konsole", [
            "konsole", "--separate", "--hide-menubar", "--hide-tabbar",
            "-p", "LocalTabTitleFormat=%w",
            "-p", "ScrollBarPosition=2",  # hidden
            "-p", "TerminalMargin=0",
            "-p", "BlinkingCursorEnabled=false",
            "--workdir", self.out, "-e"] + command, env=self.env, cwd=self.out,
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.out, "konsole.log"), "w"))
        self.find_window(process)
        self.before = None

    def title(self):
        """The title the program set: Konsole shows it with its own name after it."""
        shown = super().title()
        return shown[:-len(TITLE_SUFFIX)] if shown.endswith(TITLE_SUFFIX) else shown

    def bell_rang(self):
        """Konsole turns the bell into a desktop notification, which no one shows here; the run
        goes on once the program has drawn and waits at its prompt (every cell of the window is
        written: the blanks at the ends of the rows say nothing)."""
        return base.PROMPT in [line.rstrip(" ") for line in self.screen_text() or []]

    def accessible(self):
        return gnome.read_accessible(self, self.window_pid)

    def text_area(self):
        found = self.accessible()
        return found[0] if found and found[0][2] > 0 and found[0][3] > 0 else None

    def origin(self):
        """The text area's corner as the accessibility interface gives it is a few pixels off the
        cells Konsole draws (its frame): the corner is where the picture's two axes put it, as
        long as that is within a few pixels of the accessible one."""
        x, y = super().origin()
        shot = getattr(self, "last_shot", None)
        side = getattr(self, "side", 0)
        if shot is None or side <= 0:
            return x, y
        middle = 350 * side // 700
        axis_x = [dx for dx in range(-FRAME_SLACK, FRAME_SLACK + 1)
                  if base.pixel(shot, x + middle + dx, y + side - 2) == 0xff00ff]
        axis_y = [dy for dy in range(-FRAME_SLACK, FRAME_SLACK + 1)
                  if base.pixel(shot, x + side // 4, y + middle + dy) == 0xffff00]
        if len(axis_x) == 1 and len(axis_y) == 1:
            return x + axis_x[0], y + axis_y[0]
        return x, y

    def picture_wrong(self, shot, expected, covered):
        self.last_shot, self.side = shot, expected[0]
        return super().picture_wrong(shot, expected, covered)

    def measure_cell(self):
        # The accessibility tree shows up a little after the window.
        base.wait_for(self.text_area, base.STEP_TIMEOUT, interval=0.3)
        super().measure_cell()

    def screen_text(self):
        found = self.accessible()
        area = found and found[0]
        if not found or area[3] < self.cell[1]:
            return None
        rows = area[3] // self.cell[1]
        # Every row ends with a newline, and one more newline ends the text.
        lines = found[1].split("\n")
        if lines[-2:] == ["", ""]:
            lines = lines[:-2]
        return self.keep_text("\n".join(lines[-rows:]))

    def while_waiting(self, expected_tool):
        self.expected_tool = expected_tool

    def after_exit(self):
        """The shell's text after the run lies over the picture: each character it writes inside
        the picture looks as the same character on plain black where the picture is black, keeps
        its own colour where the picture draws under it, and the picture shows as drawn around
        it. The picture moves up with the text when the screen scrolls, and nothing of it or of
        the run's text stays behind."""
        def shell_prompt():
            lines = [line.rstrip(" ") for line in self.screen_text() or []]
            return lines if lines and lines[-1] == base.SHELL_PROMPT.rstrip(" ") else None

        lines = base.wait_for(shell_prompt, base.STEP_TIMEOUT, interval=0.3)
        if not self.checks.expect(lines, "konsole: the shell's prompt follows the run"):
            return
        origin = self.origin()
        # As the shell found them: Konsole keeps its window, and its text area has a few pixels
        # more than its cells.
        self.rows, self.columns = (int(v) for v in
                                   base.read_text(os.path.join(self.out, "size")).split())
        side = self.picture_size()
        expected_path = os.path.join(self.out, "expected-after-exit.ppm")
        subprocess.run([self.expected_tool, expected_path, str(side)], check=True,
                       timeout=base.TOOL_TIMEOUT)
        picture = base.read_ppm(expected_path)
        program_cells = base.covered_cells(lines[:4])
        screens = []
        scrolled = 0
        whole = lines
        for command in AFTER_RUN:
            whole = self.run_command(whole, command)
            if whole is None:
                break
            up = max(0, len(whole) - self.rows)
            lines = whole[up:]
            scrolled = up
            time.sleep(PAINT_WAIT)
            slug = command.replace(" ", "-")
            shot = base.screenshot(self.env, os.path.join(self.out, "after-%s.ppm" % slug))
            self.save_window(os.path.join(self.out, "konsole-%s.png" % slug))
            screens.append((command, lines, scrolled, shot))
        # Also where a command failed: the screen is cleared for what follows.
        glyphs = self.reference_glyphs({c for _, found, _, _ in screens for line in found
                                        for c in line} - {" "}, origin)
        if not self.checks.expect(glyphs, "konsole: the shell's characters on plain black"):
            return
        for command, found, scrolled, shot in screens:
            program = {(row - scrolled, col) for row, col in program_cells}
            wrong, over = under_text_wrong(shot, origin, self.cell, (self.rows, self.columns),
                                           found, scrolled * self.cell[1], picture, program,
                                           glyphs)
            self.checks.note("konsole after '%s': %d characters of the shell's inside the "
                             "picture" % (command, over))
            self.checks.expect(not wrong, "konsole after '%s': the shell's text over the picture, "
                               "moved up %d rows, and nothing left behind: %d cells wrong: %s" %
                               (command, scrolled, len(wrong), "; ".join(wrong[:5])))

    def run_command(self, before, command):
        """Runs command (seq N) at the shell's prompt that ends the lines before, and waits
        until the terminal's lines, scrollback and screen, are those and the command and its
        output. Returns them, or None."""
        output = [str(n) for n in range(1, int(command.split()[1]) + 1)]
        want = before[:-1] + [base.SHELL_PROMPT + command] + output + [
            base.SHELL_PROMPT.rstrip(" ")]
        self.type(command)
        found = []

        def printed():
            nonlocal found
            found = self.whole_text()
            return found == want

        if not self.checks.expect(base.wait_for(printed, base.STEP_TIMEOUT, interval=0.3),
                                  "konsole after '%s': the lines read %r, found %r" %
                                  (command, want, found)):
            return None
        return found

    def whole_text(self):
        """The lines of the scrollback and the screen, each without the blanks at its end, and
        no blank lines at the end."""
        found = gnome.read_accessible(self, self.window_pid, WHOLE_TEXT_PAST_COUNT)
        lines = self.keep_text(found[1] if found else "")
        return [line.rstrip(" ") for line in lines]

    def reference_glyphs(self, characters, origin):
        """Each character as Konsole draws it in the shell's colour on plain black, on the first
        row of a cleared screen, right of where any picture could be: {character: cell's RGB
        rows}. The shell's prompt follows on the next row."""
        text = "".join(sorted(characters))
        column = self.columns - len(text) - 1
        self.type("clear; printf '\\033[1;%dH\\033[48;2;0;0;0m%%s\\033[0m\\n' '%s'" %
                  (column + 1, text))
        shown = base.wait_for(lambda: any(line.rstrip(" ").endswith(text)
                                          for line in self.screen_text() or []),
                              base.STEP_TIMEOUT, interval=0.3)
        if not shown:
            return None
        time.sleep(PAINT_WAIT)
        shot = base.screenshot(self.env, os.path.join(self.out, "glyphs.ppm"))
        self.save_window(os.path.join(self.out, "konsole-glyphs.png"))
        if not shot:
            return None
        return {c: cell_pixels(shot, origin, self.cell, 0, column + i)
                for i, c in enumerate(text)}


def cell_pixels(shot, origin, cell, row, col):
    """The cell's pixels, its rows of RGB bytes one after the other."""
    width = shot[0]
    cw, ch = cell
    x, y = origin[0] + col * cw, origin[1] + row * ch
    return b"".join(shot[2][3 * ((y + dy) * width + x):3 * ((y + dy) * width + x + cw)]
                    for dy in range(ch))


def under_text_wrong(shot, origin, cell, size, lines, up, picture, program, glyphs):
    """What the screen shows wrong with the picture under the text, moved up `up` pixels with
    it. Inside the picture (grown to whole cells with black), a character the shell wrote shows
    the picture in every pixel its reference glyph leaves black, the glyph's colour where the
    glyph covers a pixel nearly whole (a picture over the text would show its own colour there),
    and where the picture is black, the glyph exactly as on plain black; any other cell shows
    the picture as drawn, but for the run's own text cells (`program`), which stay on black.
    Outside it, no cell shows the picture's colours, and one without text shows one colour only.
    The cursor's cell, after the last line, is left out. Returns the descriptions of the cells
    found wrong and how many characters of the shell's lie inside the picture."""
    rows, columns = size
    cw, ch = cell
    side, _, drawn = picture
    grown = (-(-side // cw) * cw, -(-side // ch) * ch)
    colours = {drawn[i:i + 3] for i in range(0, len(drawn), 3)} - {BLACK}
    cursor = (len(lines) - 1, len(lines[-1]) + 1)
    wrong = []
    over = 0

    def expected(x, y):
        return drawn[3 * (y * side + x):3 * (y * side + x) + 3] if x < side and y < side else BLACK

    for row in range(rows):
        line = lines[row] if row < len(lines) else ""
        for col in range(columns):
            if (row, col) == cursor:
                continue
            shown = cell_pixels(shot, origin, cell, row, col)
            pixels = [shown[i:i + 3] for i in range(0, len(shown), 3)]
            char = line[col] if col < len(line) else " "
            x0, y0 = col * cw, row * ch + up
            inside = x0 < grown[0] and y0 < grown[1]
            why = None
            if inside and (row, col) in program:
                if max(set(pixels), key=pixels.count) != BLACK:
                    why = "is not on black"
            elif inside and char != " ":
                over += 1
                glyph = glyphs[char]
                found = set()
                for i, on_screen in enumerate(pixels):
                    want = expected(x0 + i % cw, y0 + i // cw)
                    ref = glyph[3 * i:3 * i + 3]
                    if ref == BLACK and on_screen != want:
                        found.add("shows no picture around %r" % char)
                    elif min(ref) >= GLYPH_CORE and any(abs(a - b) > CORE_SLACK
                                                        for a, b in zip(on_screen, ref)):
                        found.add("shows %r under the picture" % char)
                    elif want == BLACK and on_screen != ref:
                        found.add("shows %r otherwise than on black" % char)
                why = " and ".join(sorted(found)) or None
            elif inside:
                if any(on_screen != expected(x0 + i % cw, y0 + i // cw)
                       for i, on_screen in enumerate(pixels)):
                    why = "differs from the picture"
            elif any(p in colours for p in pixels):
                why = "shows the picture's colours"
            elif char == " " and len(set(pixels)) > 1:
                why = "is not blank"
            if why:
                wrong.append("cell (%d, %d) %s" % (row + 1, col + 1, why))
    return wrong, over
