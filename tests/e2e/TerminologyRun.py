"""terminology for the real-terminal check (RealTerminalRun.py --terminal terminology): EFL's
terminal answers only the device attributes (`?64;1;9;15;18;21;22c`, no 4: no sixel) and the
version query (`terminology 1.13.0`), none of the size queries, no kitty query (it prints that
one as text) and gives no pixel size with the window size, so the picture comes as braille text
cells below the text rows. It erases to its theme's background (#202020), not the current one,
so the program's black must be written cell by cell; and it ignores resize requests.

terminology runs in software rendering (ELM_ACCEL=none) in a home of its own (no user
configuration, its wizard off), with its default theme, font and 80 x 24 cells. On the virtual
display, which has no window manager, a normal terminology window is never painted (it stays
black): the window is an override-redirect one (-O), painted at once and sized by xdotool the
same way. Its command is a one-word script, as terminology joins the words after -e into one
line for its shell.

terminology has no accessibility text and no command that writes its screen out: its screen's
text is read the way a person copies it. A mouse drag from the first cell to the last selects
the whole screen, which terminology hands out as the PRIMARY selection (xclip reads it, braille
included, each row without its trailing blanks). The selection is then taken away from
terminology (a short-lived owner of PRIMARY of the run's own), which drops its highlight, so the
screenshots see the screen as the program left it. The program asks for no mouse reports, so the
drag reaches terminology only."""

import os
import shlex
import subprocess
import sys
import time

import BraillePicture
import RealTerminalRun as base

# Takes the PRIMARY selection for a window of its own and ends: the selection's owner hears of
# it and clears its highlight. terminology takes a selection back that it lost within 0.2 s of
# making it (its own time, which may lag behind on a loaded machine): taken again until it stays.
TAKE_SELECTION = r"""
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
PRIMARY, CURRENT_TIME = 1, 0
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
taken = False
for attempt in range(5):
    x.XSetSelectionOwner(display, PRIMARY, window, CURRENT_TIME)
    x.XSync(display, 0)
    time.sleep(0.3)
    taken = x.XGetSelectionOwner(display, PRIMARY) == window
    if taken:
        break
x.XCloseDisplay(display)
sys.exit(0 if taken else "the selection was not taken")
"""

# terminology keeps a selection it lost within 0.2 s of making it.
SELECTION_SETTLE = 0.3


class TerminologyRun(BraillePicture.BraillePicture, base.TerminalRun):
    """terminology 1.13 (Debian 13: 1.14) with its default theme: it keeps its size and a title
    stack (CSI 22 t / 23 t)."""

    name = "terminology"
    tools = ["Xvfb", "terminology", "xclip", "xdotool", "xwininfo", "import"]
    gives_size_back = True
    resizable = True
    ground_checked = True
    # The theme's frame around the cells, in pixels, at the window's left and top.
    padding = 1

    def start(self, command):
        self.fresh_home()
        self.env.update(ELM_ACCEL="none", EINA_LOG_BACKTRACE="0")
        script = os.path.join(self.private, "run.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\nexec %s\n" % " ".join(shlex.quote(a) for a in command))
        os.chmod(script, 0o755)
        process = self.processes.start("terminology", [
            "terminology", "--no-wizard=true", "--override",
            "--current-directory=" + self.out, "-e", script],
            env=self.env, cwd=self.out, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.out, "terminology.log"), "w"))
        self.find_window(process)

    def bell_rang(self):
        """terminology sets no urgency hint on the bell here (it does so only while it takes
        itself for unfocused) and shows the bell in its theme: the run goes on once the program
        has drawn and waits at its prompt (every cell of the window is written: the blanks at
        the ends of the rows say nothing)."""
        return base.PROMPT in [line.rstrip(" ") for line in self.screen_text() or []]

    def text_area(self):
        return base.inset(self.window_geometry(), self.padding)

    def check_window(self):
        self.check_braille()

    def raw_screen(self):
        """The screen's rows, braille included, or None."""
        area = self.text_area()
        if not area:
            return None
        x, y, width, height = area
        columns, rows = width // self.cell[0], height // self.cell[1]
        # From the middle of the first cell to the middle of the last: the whole screen.
        first = (x + self.cell[0] // 2, y + self.cell[1] // 2)
        last = (x + (columns - 1) * self.cell[0] + self.cell[0] // 2,
                y + (rows - 1) * self.cell[1] + self.cell[1] // 2)
        middle = ((first[0] + last[0]) // 2, (first[1] + last[1]) // 2)
        base.tool(self.env, "xdotool", "mousemove", "--sync", *map(str, first))
        base.tool(self.env, "xdotool", "mousedown", "1")
        for point in (middle, last):
            time.sleep(0.05)
            base.tool(self.env, "xdotool", "mousemove", "--sync", *map(str, point))
        base.tool(self.env, "xdotool", "mouseup", "1")
        time.sleep(SELECTION_SETTLE)
        text = base.tool(self.env, "xclip", "-o", "-selection", "primary", "-t", "UTF8_STRING",
                         timeout=base.STEP_TIMEOUT)
        base.tool(self.env, sys.executable, "-c", TAKE_SELECTION)
        screen_width, screen_height = self.screen
        base.tool(self.env, "xdotool", "mousemove", str(screen_width - 1),
                  str(screen_height - 1))
        if not text:
            return None
        lines = text.split("\n")
        return (lines + [""] * rows)[:rows]

    def resize(self, width, height):
        """The braille picture is drawn again for the new size: its cells are checked against
        the ones expected there, and the blank ones black from then on. Its shape is judged at
        the first size only: at half size one braille dot is more than 5 % of the picture."""
        super().resize(width, height)
        self.check_braille(square=False)

    def cursor_in(self, shot, row, col):
        """The default theme's cursor is the cell's outline: nearly all of the cell's edge
        differs from the background, taken from a blank cell further right."""
        ox, oy = self.origin()
        cw, ch = self.cell
        x0, y0 = ox + col * cw, oy + row * ch
        background = base.pixel(shot, x0 + 3 * cw + 1, y0 + 1)
        edge = [(x, y) for y in range(y0, y0 + ch) for x in range(x0, x0 + cw)
                if x in (x0, x0 + cw - 1) or y in (y0, y0 + ch - 1)]
        painted = sum(base.pixel(shot, x, y) != background for x, y in edge)
        return painted >= 0.9 * len(edge)
