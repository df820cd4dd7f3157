"""Konsole for the real-terminal check (RealTerminalRun.py --terminal konsole): it answers the kitty
graphics query, so the picture comes as kitty graphics; it ignores resize requests, so at its
default size the picture is scaled down to fit the window.

Konsole runs with the xcb platform on the virtual display, in a home of its own with no profile,
on a session bus of the run's own. Its profile is given on the command line: the tab title is the
title the program sets (%w), which Konsole shows as the window title followed by its own name; no
scroll bar, no margin. The screen's text and the text area's place come through the accessibility
interface (at-spi), which Qt fills from Konsole's screen."""

import os
import subprocess

import RealTerminalRun as base
import GnomeTerminalRun as gnome

TITLE_SUFFIX = " \u2014 Konsole"
# How far the accessible text area may lie from the cells on screen, in pixels.
FRAME_SLACK = 4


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
