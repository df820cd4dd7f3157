#!/usr/bin/env python3
"""Runs kurvalina in a real terminal emulator on a virtual X display and checks what a person
sees: the window, the picture on screen pixel for pixel, the bell, the text, the key that ends
the run, and a terminal that still works afterwards.

Exit status: 0 all checks passed, 1 a check failed, 77 a tool the run needs is not installed.
Screenshots and the terminal's text dumps stay in the --out folder for a look after a failure.
"""

import argparse
import importlib
import math
import os
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77

PICTURE_WIDTH = 700
PICTURE_HEIGHT = 700
LAST_STATUS = "u16XPos=349=X:4.985714    ply60.000000=Y:0.993212"
NOTE = "Sinus soll nur den Wertebereich zeigen"
PROMPT = "Press any key to continue . . ."
SHELL_PROMPT = "ready> "
TITLE_BEFORE = "Before"

# Long enough for a loaded CI machine, short enough that a run that never gets there fails soon.
START_TIMEOUT = 20.0
DRAW_TIMEOUT = 60.0
STEP_TIMEOUT = 10.0
TOOL_TIMEOUT = 15.0
# The kitty window's rows at the end of the run: the shell's output after it scrolls the screen.
SHORT_ROWS = 15


class StartFailed(RuntimeError):
    """The terminal ended before it showed a window. Seen once, with kitty refused by a display
    that had just taken a connection: the whole run is tried once more, on a new display."""


class Checks:
    """Collects failed checks, so that one run reports everything it found."""

    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAIL: " + message, flush=True)
        return condition

    def note(self, message):
        print(message, flush=True)


class Processes:
    """Every process the run starts, ended by its own id when the run is over, also on failure.
    Processes the terminal starts on the run's behalf report their ids through files."""

    def __init__(self):
        self.started = []  # (name, Popen)
        self.reported = []  # (pid file, executable name)

    def start(self, name, argv, **kwargs):
        process = subprocess.Popen(argv, **kwargs)
        self.started.append((name, process))
        return process

    def expect_pid_file(self, path, executable):
        self.reported.append((path, executable))

    def stop_all(self):
        for path, executable in reversed(self.reported):
            pid = read_pid(path)
            # Only while the id still names the process it was written for.
            if pid is not None and process_name(pid) == executable:
                terminate(pid)
        for _, process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=5)


def read_text(path):
    """The file's text, '' while it does not exist."""
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def read_pid(path):
    try:
        return int(read_text(path).strip())
    except ValueError:
        return None


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


def terminate(pid):
    # A hang-up, as when the terminal goes away: an interactive shell ignores SIGTERM.
    try:
        os.kill(pid, signal.SIGHUP)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and process_name(pid) is not None:
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def wait_for(predicate, timeout, interval=0.1):
    """The first true value predicate() returns within timeout seconds, else None."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def tool(env, *argv, timeout=TOOL_TIMEOUT):
    """Standard output of a short-lived X tool, '' when it fails or takes too long."""
    try:
        result = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return ""
    return result.stdout if result.returncode == 0 else ""


def start_xvfb(processes, width, height):
    """A virtual display on a number the server picks itself; its name, e.g. ':3'."""
    read_end, write_end = os.pipe()
    server = processes.start(
        "Xvfb",
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + START_TIMEOUT
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise RuntimeError("Xvfb did not report its display within %gs" % START_TIMEOUT)
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb ended before reporting its display")
            number += chunk
    finally:
        os.close(read_end)
    display = ":" + number.decode().strip()
    # Only a display that takes connections is ready for a terminal: one run saw a terminal
    # refused right after the server had reported its number.
    env = dict(os.environ, DISPLAY=display)
    if not wait_for(lambda: server.poll() is not None or
                    tool(env, "xdotool", "getdisplaygeometry"), START_TIMEOUT):
        raise RuntimeError("display %s took no connection within %gs" % (display, START_TIMEOUT))
    if server.poll() is not None:
        raise RuntimeError("Xvfb on %s ended with status %d" % (display, server.returncode))
    return display


def read_ppm(path):
    """(width, height, RGB bytes) of a binary PPM with 8-bit samples."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            i = data.index(b"\n", i) + 1
            continue
        start = i
        while not data[i:i + 1].isspace():
            i += 1
        fields.append(data[start:i])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("%s is not an 8-bit binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[i + 1:i + 1 + 3 * width * height]
    if len(pixels) != 3 * width * height:
        raise ValueError("%s is cut short" % path)
    return width, height, pixels


def screenshot(env, path):
    """The whole virtual screen as (width, height, RGB bytes), or None."""
    tool(env, "import", "-window", "root", "-depth", "8", "ppm:" + path)
    try:
        return read_ppm(path)
    except (OSError, ValueError, IndexError):
        return None


def inset(rect, margin):
    """The rectangle (x, y, width, height) less a margin on each side, or None for none."""
    if not rect:
        return None
    x, y, width, height = rect
    return x + margin, y + margin, width - 2 * margin, height - 2 * margin


def pixel(image, x, y):
    width, _, rgb = image
    i = 3 * (y * width + x)
    return rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]


def compare_picture(shot, origin, expected, cell, covered):
    """Pixels of the screen at origin that differ from the expected picture, outside the text
    cells in covered: a list of (x, y, on screen, expected)."""
    screen_width, screen_height, screen = shot
    width, height, picture = expected
    ox, oy = origin
    cw, ch = cell
    if ox < 0 or oy < 0 or ox + width > screen_width or oy + height > screen_height:
        return [(0, 0, None, None)]
    wrong = []
    for y in range(height):
        row = y // ch
        screen_row = 3 * ((oy + y) * screen_width + ox)
        picture_row = 3 * y * width
        for x0 in range(0, width, cw):
            if (row, x0 // cw) in covered:
                continue
            x1 = min(x0 + cw, width)
            if screen[screen_row + 3 * x0:screen_row + 3 * x1] == \
                    picture[picture_row + 3 * x0:picture_row + 3 * x1]:
                continue
            for x in range(x0, x1):
                on_screen = pixel(shot, ox + x, oy + y)
                drawn = pixel(expected, x, y)
                if on_screen != drawn:
                    wrong.append((x, y, on_screen, drawn))
    return wrong


def describe_wrong(wrong):
    shown = ", ".join(
        "(%d, %d) is %s, drawn %06x" % (x, y, "off screen" if s is None else "%06x" % s, e or 0)
        for x, y, s, e in wrong[:5])
    return "%d pixels differ: %s" % (len(wrong), shown)


def check_text(checks, lines, where, columns=None):
    """The screen's text while the program waits: the status line's cleared cells, the last
    status line, the note and the prompt, each on its own row at the top, nothing else; each cut
    at the window's columns where given. Every cell of the window is written, blanks where there
    is no text: the blanks at the ends of the rows are left off."""
    rows = [line.rstrip(" ") for line in lines]
    rows += [""] * (4 - len(rows))
    status, note, prompt = (text[:columns].rstrip(" ") for text in (LAST_STATUS, NOTE, PROMPT))
    checks.expect(rows[0] == "",
                  "%s: row 1 holds the cleared status cells only, found %r" % (where, rows[0]))
    checks.expect(rows[1] == status,
                  "%s: row 2 shows the last status line %r, found %r" % (where, status, rows[1]))
    checks.expect(rows[2] == note, "%s: row 3 shows the note, found %r" % (where, rows[2]))
    checks.expect(rows[3] == prompt, "%s: row 4 shows the prompt, found %r" % (where, rows[3]))
    extra = [(n + 1, line) for n, line in enumerate(rows[4:], start=4) if line.strip()]
    checks.expect(not extra, "%s: nothing else on screen, found %r" % (where, extra[:3]))


def longest_status():
    """The length of the longest status line the run prints, from its format and its 700
    samples in single precision as the program computes them, with the three spaces after it:
    earlier, longer lines leave written cells behind the last one."""
    def single(value):
        return struct.unpack("f", struct.pack("f", value))[0]

    longest = 0
    for column in range(PICTURE_WIDTH):
        x = single(single(single(single(10.0) / PICTURE_WIDTH) * column) - 5.0)
        y = single(1.0 / (math.exp(-x) + 1.0))
        plotted = single(single(PICTURE_HEIGHT * y) / single(2.4))
        line = "u16XPos=%d=X:%f    ply%f=Y:%f   " % (
            column - PICTURE_WIDTH // 2, x, PICTURE_HEIGHT // 2 - math.floor(plotted + 0.5), y)
        longest = max(longest, len(line))
    return longest


def covered_cells(lines):
    """The text cells the program writes: those its text on screen covers, the blanks of the
    status line, every cell a status line wrote, and the cell after the prompt, where the cursor
    waits. A terminal's text dump may leave written blanks off."""
    covered = {(row, col) for row, line in enumerate(lines) for col in range(len(line))}
    covered |= {(0, col) for col in range(30)}
    covered |= {(1, col) for col in range(longest_status())}
    covered |= {(2, col) for col in range(len(NOTE))}
    covered |= {(3, col) for col in range(len(PROMPT) + 1)}
    return covered


def written_over(lines, rows, columns, cursor, text):
    """The screen of `lines` after `text` is written at `cursor` (row, column): each character
    replaces its cell's, a newline goes to the next row's start, and from the last row the screen
    scrolls up, a blank row coming in. Also the cells the text wrote or scrolled in, where they
    are at the end."""
    screen = [list(line.ljust(columns)[:columns]) for line in lines[:rows]]
    screen += [[" "] * columns for _ in range(rows - len(screen))]
    written = set()
    row, col = cursor
    for c in text:
        if c == "\n":
            row, col = row + 1, 0
            if row == rows:
                screen = screen[1:] + [[" "] * columns]
                written = {(r - 1, k) for r, k in written if r > 0}
                written |= {(rows - 1, k) for k in range(columns)}
                row = rows - 1
            continue
        if col < columns:
            screen[row][col] = c
            written.add((row, col))
            col += 1
    return ["".join(line) for line in screen], written


def cells_off_black(shot, origin, cell, cells):
    """The cells whose most common colour, their ground, is not black: (row, column, colour)."""
    ox, oy = origin
    cw, ch = cell
    wrong = []
    for row, col in sorted(cells):
        counts = {}
        for y in range(oy + row * ch, oy + (row + 1) * ch):
            for x in range(ox + col * cw, ox + (col + 1) * cw):
                colour = pixel(shot, x, y)
                counts[colour] = counts.get(colour, 0) + 1
        ground = max(counts, key=counts.get)
        if ground != 0:
            wrong.append((row, col, ground))
    return wrong


def cursor_shown(shot, origin, cell, row, col):
    """Whether the cell shows a block cursor: nearly all of it differs from the background,
    taken from a blank cell further right."""
    ox, oy = origin
    cw, ch = cell
    background = pixel(shot, ox + (col + 3) * cw + 1, oy + row * ch + 1)
    x0, y0 = ox + col * cw, oy + row * ch
    painted = sum(pixel(shot, x, y) != background
                  for y in range(y0, y0 + ch) for x in range(x0, x0 + cw))
    return painted >= 0.9 * cw * ch


class WindowSizes:
    """The terminal's top-level window watched from the start of the program to its end: never
    narrower or shorter than it was found, and as found again once the program has ended, unless
    the user gave it a size of their own meanwhile."""

    def __init__(self, terminal):
        self.terminal = terminal
        self.before = terminal.window_geometry()
        if self.before is None:
            raise RuntimeError("the %s window's size is unknown" % terminal.name)
        self.seen = []
        self.done = threading.Event()
        self.paused = threading.Event()  # while the check itself sizes the window
        self.watcher = threading.Thread(target=self.watch, daemon=True)
        self.watcher.start()

    def watch(self):
        while not self.done.wait(0.2):
            if self.paused.is_set():
                continue
            geometry = self.terminal.window_geometry()
            if geometry:
                self.seen.append(geometry)

    def check_given_back(self, checks):
        name = self.terminal.name
        found = self.before[2:]
        after = wait_for(lambda: (lambda g: g if g and g[2:] == found else None)(
            self.terminal.window_geometry()), STEP_TIMEOUT)
        self.done.set()
        self.watcher.join()
        now = self.terminal.window_geometry()
        checks.expect(after is not None, "%s: the window's size after the run is %r as found, "
                      "it is %r" % (name, found, now and now[2:]))
        sizes = [g[2:] for g in self.seen] + ([now[2:]] if now else [])
        smaller = [s for s in sizes if s[0] < found[0] or s[1] < found[1]]
        checks.expect(sizes and not smaller,
                      "%s: the window is never narrower or shorter than %r: %d of %d looks "
                      "found it smaller, e.g. %r" % (name, found, len(smaller), len(sizes),
                                                     smaller[:3]))
        largest = max(sizes, key=lambda s: s[0] * s[1]) if sizes else None
        checks.note("%s: window %r before, at most %r during the run, %r after" %
                    (name, found, largest, now and now[2:]))

    def check_kept(self, checks, size):
        """The user sized the window at the prompt: it keeps that size after the run."""
        self.done.set()
        self.watcher.join()
        # Long enough for a size asked back to take effect.
        time.sleep(1.5)
        now = self.terminal.window_geometry()
        checks.expect(now is not None and now[2:] == size,
                      "%s: the window keeps the size the user gave it, %r, after the run: %r" %
                      (self.terminal.name, size, now and now[2:]))


class TerminalRun:
    """A terminal emulator on the virtual display, as the run drives and reads it."""

    name = ""
    tools = []
    screen = (1280, 1024)  # the virtual display's size
    title_stack = True  # it keeps the titles pushed on a stack, so the old one can come back
    # It honours window sizes asked for: its window must never get narrower or shorter than it
    # was found, and must be as found again after the run.
    gives_size_back = False
    # It takes no window requests: its window must keep its place and size through the run.
    keeps_window = False
    resizable = False  # the run resizes the window at the prompt and judges it each time
    # The window is checked black beside and below the picture (where the text area's place on
    # screen is known to the pixel).
    ground_checked = False
    picture_row = 0  # the picture's first row of cells
    # The window's sizes at the prompt, as fractions of the size it has there, each judged.
    resize_steps = (("shrunk", 0.5), ("grown", 1))
    # After the run: the colours a cell without text beside or below the picture may show, one to
    # a cell, and the colours of the terminal's own text, which the picture's may share.
    grounds = (0x000000,)
    own_colours = ()
    blanks_cover = False  # a blank the shell writes covers the picture in its cell
    # After a run whose window was resized and the screen it left were judged: `seq` of each
    # count at the shell, the screen judged each time as its output scrolls it.
    scroll_counts = ()
    # After the key: `seq` of each count at the shell, its text written over the screen the run
    # left, which must keep its black wherever the shell did not write.
    written_over_counts = ()

    def __init__(self, checks, processes, out, private, env):
        self.checks = checks
        self.processes = processes
        self.out = out  # kept after the run
        self.private = private  # removed after the run
        self.env = env
        self.window = None
        self.dumps = 0

    def fresh_home(self):
        """A home of the run's own: no user configuration, caches or sessions."""
        home = os.path.join(self.private, "home")
        runtime = os.path.join(self.private, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"),
                        XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=runtime)

    def find_window(self, process):
        def shown():
            # Mapped windows only: kitty first opens and drops a window of its own while it
            # starts.
            windows = tool(self.env, "xdotool", "search", "--onlyvisible", "--pid",
                           str(process.pid)).split()
            return windows or (process.poll() is not None and "ended")

        windows = wait_for(shown, START_TIMEOUT)
        if windows == "ended":
            raise StartFailed("%s ended with status %d before it showed a window" %
                              (self.name, process.returncode))
        if not windows:
            raise RuntimeError("no %s window appeared within %gs" % (self.name, START_TIMEOUT))
        self.window = windows[0]
        self.window_pid = process.pid  # where the accessibility interface finds its widgets

    def title(self):
        return tool(self.env, "xdotool", "getwindowname", self.window).rstrip("\n")

    def window_geometry(self):
        """(absolute x, absolute y, width, height) of the terminal's top-level window."""
        info = tool(self.env, "xwininfo", "-id", self.window)
        fields = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)",
                                 info, re.M))
        if len(fields) != 4:
            return None
        return tuple(int(fields[k]) for k in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def check_window(self):
        if self.keeps_window:
            now = self.window_geometry(), self.text_area()
            self.checks.expect(None not in now and now == self.before,
                               "%s: the window keeps its place and size: %r, was %r" %
                               (self.name, now, self.before))

    @classmethod
    def unavailable(cls, args):
        """Why the run cannot take place here, or None: a tool it needs is not installed."""
        missing = [t for t in cls.tools if shutil.which(t) is None]
        return "not installed: " + ", ".join(missing) if missing else None

    def while_waiting(self, expected_tool):
        """More checks while the program waits for its key, after the picture's."""

    def after_exit(self):
        """Checks of the screen right after the program ended, before the shell writes more."""

    def after_screen_kept(self):
        """Checks of the shell's output after the screen the run left was judged."""
        if self.resizable and self.scroll_counts:
            self.check_output_scrolls(self.scroll_counts)
        for count in self.written_over_counts:
            self.check_written_over("seq %d" % count, [str(n) for n in range(1, count + 1)])

    def check_written_over(self, command, output):
        """Runs command at the shell: its echo and output go over the screen as it stood, cell by
        cell, and scroll it up as a whole once they reach the bottom row. The text (braille
        included) must read so, and every cell the shell did not write must keep its black."""
        screen = getattr(self, "raw_screen", self.screen_text)
        before = screen() or []
        rows = self.text_area()[3] // self.cell[1]
        columns = self.text_area()[2] // self.cell[0]
        # The shell's prompt ends the last row that has one, the cursor after it.
        prompt_row = max((r for r, line in enumerate(before)
                          if line.rstrip(" ").endswith(SHELL_PROMPT.strip())), default=None)
        if not self.checks.expect(prompt_row is not None, "%s: the shell's prompt before '%s': "
                                  "%r" % (self.name, command, before)):
            return
        cursor = (prompt_row, len(before[prompt_row].rstrip(" ")) + 1)
        want, written = written_over(before, rows, columns, cursor,
                                     command + "\n" + "".join(line + "\n" for line in output) +
                                     SHELL_PROMPT)
        want = [line.rstrip(" ") for line in want]
        self.type(command)
        found = []

        def shown():
            nonlocal found
            found = [line.rstrip(" ") for line in screen() or []]
            found += [""] * (len(want) - len(found))
            return found == want

        where = "%s after '%s'" % (self.name, command)
        if not self.checks.expect(wait_for(shown, STEP_TIMEOUT, interval=0.3),
                                  "%s: the screen as it stood, written over and moved up: %r, "
                                  "found %r" % (where, want, found)):
            return
        shot = screenshot(self.env, os.path.join(self.out, "after-%s.ppm" % command.replace(" ", "-")))
        cells = {(r, c) for r in range(rows) for c in range(columns)} - written
        off_black = cells_off_black(shot, self.origin(), self.cell, cells) if shot else [
            (0, 0, None)]
        self.checks.expect(not off_black, "%s: every cell the shell did not write is black: %d "
                           "are not: %s" % (where, len(off_black), ", ".join(
                               "cell (%d, %d) on %s" % (r + 1, c + 1, "?" if g is None else
                                                        "%06x" % g) for r, c, g in off_black[:3])))
        self.save_window(os.path.join(self.out, "%s-%s.png" % (self.name, command.replace(" ", "-"))))

    def cursor_in(self, shot, row, col):
        """Whether the screenshot shows the cursor in that cell: a block cursor here."""
        return cursor_shown(shot, self.origin(), self.cell, row, col)

    def command_output_shown(self, lines, command, output):
        """Whether the screen's lines show what the command typed printed, on a line of its
        own."""
        return any(line.startswith(output) for line in lines)

    def picture_size(self):
        """T: the picture's side on screen for the text area the window has now, which leaves
        the last row uncovered."""
        area = self.text_area()
        if not area:
            raise RuntimeError("the %s text area is unknown" % self.name)
        columns, rows = area[2] // self.cell[0], area[3] // self.cell[1]
        return min(PICTURE_WIDTH, columns * self.cell[0], (rows - 1) * self.cell[1])

    def origin(self):
        area = self.text_area()
        return area[:2] if area else (-1, -1)

    def picture_wrong(self, shot, expected, covered):
        """Pixels of the screenshot that differ from what the picture should show there: the
        expected picture at the text area's corner, outside the text."""
        return compare_picture(shot, self.origin(), expected, self.cell, covered)

    def outside_picture(self, shot, side, covered):
        """Pixels of the text area's whole cells above, beside and below the side x side picture,
        and outside the text cells in covered, that are not black: (x, y, on screen, 0)."""
        x0, y0, width, height = self.text_area()
        cw, ch = self.cell
        columns, rows = width // cw, height // ch
        top = self.picture_row * ch
        screen_width, screen_height, rgb = shot
        black = bytes(3 * cw)
        stray = []
        for row in range(rows):
            for col in range(columns):
                inside = (col + 1) * cw <= side and top <= row * ch and (row + 1) * ch <= top + side
                if (row, col) in covered or inside:
                    continue
                for y in range(row * ch, (row + 1) * ch):
                    start = 3 * ((y0 + y) * screen_width + x0 + col * cw)
                    if rgb[start:start + 3 * cw] == black:
                        continue
                    for x in range(col * cw, (col + 1) * cw):
                        on_screen = pixel(shot, x0 + x, y0 + y)
                        if on_screen != 0 and (x >= side or y < top or y >= top + side):
                            stray.append((x, y, on_screen, 0))
        return stray

    def resize(self, width, height):
        """Sizes the window as a person dragging its corner does, and waits until the program
        had time to paint it again."""
        tool(self.env, "xdotool", "windowsize", "--sync", self.window, str(width), str(height))
        time.sleep(1.0)

    def measure_cell(self):
        """The size of a text cell: the text area over the rows and columns the shell saw, taken
        before the program may resize the window."""
        size = wait_for(lambda: read_text(os.path.join(self.out, "size")).split(), STEP_TIMEOUT)
        area = self.text_area()
        if not size or not area:
            raise RuntimeError("the terminal's size is unknown: %r, %r" % (size, area))
        rows, columns = (int(v) for v in size)
        self.cell = (area[2] // columns, area[3] // rows)
        if self.keeps_window:
            self.before = self.window_geometry(), area

    def focus(self):
        tool(self.env, "xdotool", "windowfocus", "--sync", self.window)

    def key(self, name):
        tool(self.env, "xdotool", "key", "--clearmodifiers", name)

    def type(self, text):
        tool(self.env, "xdotool", "type", "--delay", "10", text)
        self.key("Return")

    def save_window(self, path):
        tool(self.env, "import", "-window", self.window, "png:" + path)

    def check_output_scrolls(self, counts, judge_first=False):
        """The shell's output after the run (`seq` of each count) scrolls the screen: the picture
        goes up with its rows, shown as drawn where it still is, and nothing of it, of a picture
        shown before it, of the run's text or of its cursor stays behind anywhere else; with
        judge_first, also right after the run, before the shell writes."""
        def shell_prompt():
            lines = [line.rstrip(" ") for line in self.screen_text() or []]
            return lines if lines and lines[-1] == SHELL_PROMPT.rstrip(" ") else None

        lines = wait_for(shell_prompt, STEP_TIMEOUT, interval=0.3)
        if not self.checks.expect(lines, "%s: the shell's prompt follows the run" % self.name):
            return
        self.rows = self.text_area()[3] // self.cell[1]
        expected_path = os.path.join(self.out, "expected-after-exit.ppm")
        subprocess.run([self.expected_tool, expected_path, str(self.picture_size())],
                       check=True, timeout=TOOL_TIMEOUT)
        expected = read_ppm(expected_path)
        # The cells the run's text left clear in the picture.
        self.holes = covered_cells(lines[:4])
        if judge_first:
            self.nothing_left(lines, 0, expected, "%s after the run" % self.name, "after-exit")
        for count in counts:
            lines = self.check_scrolled(lines, "seq %d" % count,
                                        [str(n) for n in range(1, count + 1)], expected)
            if not lines:
                return

    def check_scrolled(self, before, command, output, expected):
        """Runs command at the shell prompt that ends before, and checks the screen once it has
        printed output: the screen's lines as they were, moved up as far as the new ones
        need. Returns the screen's lines, or None."""
        prompt = SHELL_PROMPT.rstrip(" ")
        whole = before[:-1] + [SHELL_PROMPT + command] + output + [prompt]
        scrolled = max(0, len(whole) - self.rows)
        want = whole[scrolled:]
        where = "%s after '%s'" % (self.name, command)
        self.type(command)
        found = []
        written = []

        def printed():
            nonlocal found, written
            written = self.screen_text() or []
            found = [line.rstrip(" ") for line in written]
            return found == want

        if not self.checks.expect(wait_for(printed, STEP_TIMEOUT, interval=0.3),
                                  "%s: the screen reads %r, found %r" % (where, want, found)):
            return None
        self.nothing_left(found, scrolled, expected, where, command.replace(" ", "-"),
                          written if self.blanks_cover else found)
        return found

    def nothing_left(self, lines, scrolled, expected, where, slug, text=None):
        """Checks the screen showing lines, the picture moved up by `scrolled` rows with them; the
        text's cells are those of `text` where given (the lines with the blanks written)."""
        shot_path = os.path.join(self.out, "after-%s.ppm" % slug)
        wrong = []

        def clean():
            nonlocal wrong
            shot = screenshot(self.env, shot_path)
            holes = {(row - scrolled, col) for row, col in self.holes}
            size = (self.text_area()[2] // self.cell[0], self.rows)
            cursor = (len(lines) - 1, len(lines[-1]) + 1)
            wrong = stale_pixels(shot, self.origin(), self.cell, size, text or lines, cursor,
                                 scrolled * self.cell[1], expected, holes,
                                 self) if shot else ["no shot"]
            return not wrong

        self.checks.expect(wait_for(clean, STEP_TIMEOUT / 4, interval=0.5),
                           "%s: the picture moved up %d rows and nothing is left behind: %d "
                           "cells are wrong: %s" % (where, scrolled, len(wrong),
                                                    "; ".join(wrong[:5])))
        self.save_window(os.path.join(self.out, "%s-%s.png" % (self.name, slug)))

    def keep_text(self, text):
        """Keeps a copy of the screen's text and returns its lines, trailing blank lines left
        off."""
        self.dumps += 1
        with open(os.path.join(self.out, "screen-%d.txt" % self.dumps), "w") as f:
            f.write(text)
        lines = text.split("\n")
        while lines and lines[-1] == "":
            lines.pop()
        return lines


class XtermRun(TerminalRun):
    """xterm with sixel graphics: it moves and sizes its window on request, rings the bell as
    the urgency hint and dumps its screen's text to a file on a key of its own (F12)."""

    name = "xterm"
    tools = ["Xvfb", "xterm", "xdotool", "xprop", "xwininfo", "import"]
    gives_size_back = True
    resizable = True
    ground_checked = True
    border = 2  # the internal border, pinned at launch
    options = ["-xrm", "XTerm*allowWindowOps: true"]  # honours window moves and sizes
    terminal_id = ["-ti", "vt340"]  # sixel graphics
    # Left short at the end: the larger picture shown before reaches past the window's bottom,
    # where xterm keeps its pixels for output that scrolls them into view.
    resize_steps = TerminalRun.resize_steps + (("shrunk again", 0.5),)
    # Rows the shell's output scrolls in come in xterm's own background (white as it ships), its
    # text black on it.
    grounds = (0x000000, 0xFFFFFF)
    own_colours = (0x000000, 0xFFFFFF)
    blanks_cover = True
    scroll_counts = (14, 30)

    def start(self, command):
        process = self.processes.start("xterm", [
            "xterm"] + self.terminal_id + [
            "-fn", "fixed", "-b", str(self.border)] + self.options + [
            "-xrm", "XTerm*numColorRegisters: 256",
            "-xrm", "XTerm*bellIsUrgent: true",
            "-xrm", "XTerm*printFileImmediate: " + os.path.join(self.private, "dump"),
            "-xrm", "XTerm*printOptsImmediate: 1",
            "-xrm", "XTerm*printAttributes: 0",
            "-xrm", "XTerm*VT100.translations: #override <Key>F12: print-immediate()",
            "-e"] + command, env=self.env, cwd=self.out, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.out, "xterm.log"), "w"))
        self.find_window(process)

    def bell_rang(self):
        return "urgency hint bit is set" in tool(self.env, "xprop", "-id", self.window, "WM_HINTS")

    def text_window(self):
        """The child window the text is drawn in: (absolute x, absolute y, width, height)."""
        tree = tool(self.env, "xwininfo", "-id", self.window, "-tree")
        match = re.search(r"^\s+0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)",
                          tree, re.M)
        if not match:
            return None
        width, height, x, y = (int(v) for v in match.groups())
        return x, y, width, height

    def check_window(self):
        super().check_window()
        if self.keeps_window:
            return  # as xterm ships, or with tmux in it: no window operations
        geometry = self.window_geometry()
        self.checks.expect(geometry is not None and geometry[:2] == (100, 10),
                           "xterm: the window was moved to (100, 10): %r" % (geometry,))
        text = self.text_window()
        # Asked for in whole cells: at least 734 x 742.
        self.checks.expect(text is not None and text[2] >= 734 and text[3] >= 742,
                           "xterm: the text area was sized to at least 734 x 742: %r" % (text,))

    def text_area(self):
        return inset(self.text_window(), self.border)

    def screen_text(self):
        """The visible screen's lines, or None. Cells never written are left off the end of
        each line; written blanks stay."""
        for name in os.listdir(self.private):
            if name.startswith("dump"):
                os.remove(os.path.join(self.private, name))
        self.key("F12")

        def finished_dump():
            names = [n for n in os.listdir(self.private) if n.startswith("dump")]
            if not names:
                return None
            path = os.path.join(self.private, names[0])
            size = os.path.getsize(path)
            time.sleep(0.1)
            return path if size > 0 and os.path.getsize(path) == size else None

        path = wait_for(finished_dump, STEP_TIMEOUT)
        if path is None:
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            return self.keep_text(f.read())


class KittyRun(TerminalRun):
    """kitty with its graphics protocol: it refuses window moves and sizes, so the window is
    sized at launch; the bell runs a command, and its remote control hands out the screen's
    text."""

    name = "kitty"
    tools = ["Xvfb", "kitty", "xdotool", "xwininfo", "import"]
    resizable = True
    ground_checked = True

    def start(self, command):
        self.fresh_home()
        self.env.update(LIBGL_ALWAYS_SOFTWARE="1")
        self.socket = "unix:" + os.path.join(self.private, "kitty.socket")
        self.bell_path = os.path.join(self.out, "bell")
        ring = "sh -c " + shlex.quote("echo rang >> " + shlex.quote(self.bell_path))
        process = self.processes.start("kitty", [
            "kitty", "--config", "NONE", "--listen-on", self.socket,
            "-o", "linux_display_server=x11",
            "-o", "placement_strategy=top-left",
            "-o", "remember_window_size=no",
            "-o", "initial_window_width=734",
            "-o", "initial_window_height=742",
            "-o", "window_padding_width=0",
            "-o", "allow_remote_control=yes",
            "-o", "enable_audio_bell=no",
            "-o", "command_on_bell=" + ring,
            "-o", "cursor_blink_interval=0",
            "-o", "update_check_interval=0",
            "--directory", self.out] + command, env=self.env, cwd=self.out,
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.out, "kitty.log"), "w"))
        self.find_window(process)

    def bell_rang(self):
        return os.path.exists(self.bell_path)

    def text_area(self):
        return self.window_geometry()  # cells start at the corner: no padding

    def while_waiting(self, expected_tool):
        # Few rows: what the shell writes after the run scrolls the picture partly away.
        self.resize(self.window_geometry()[2], SHORT_ROWS * self.cell[1])

    def after_exit(self):
        """Nothing of the run is left behind right after it, before the shell writes, nor once
        the shell's output scrolls the screen."""
        self.check_output_scrolls((14, 60), judge_first=True)

    def screen_text(self):
        text = tool(self.env, "kitty", "@", "--to", self.socket, "get-text", "--extent",
                    "screen")
        return self.keep_text(text) if text else None


def stale_pixels(shot, origin, cell, size, lines, cursor, up, expected, holes, terminal):
    """What the screen of size (columns, rows) shows wrong after the picture moved up by `up`
    pixels with the text of `lines` (the cursor's cell left out): outside the text, the picture's
    part still on screen as drawn (black or drawn in the cells the run's text left clear,
    `holes`); elsewhere, cells without text of one colour, one of the terminal's grounds, and the
    text's cells free of the picture's colours other than the terminal's own. Descriptions of the
    first cells found wrong."""
    ox, oy = origin
    cw, ch = cell
    columns, rows = size
    side, _, picture = expected
    colours = {picture[i:i + 3] for i in range(0, len(picture), 3)} - {bytes(3)} - {
        c.to_bytes(3, "big") for c in terminal.own_colours}
    wrong = []
    for row in range(rows):
        line = lines[row] if row < len(lines) else ""
        for col in range(columns):
            text = col < len(line) and (terminal.blanks_cover or line[col] != " ")
            if (row, col) == cursor:
                continue
            corner = pixel(shot, ox + col * cw, oy + row * ch)
            ground = corner.to_bytes(3, "big") * cw if corner in terminal.grounds else None
            for y in range(row * ch, (row + 1) * ch):
                start = 3 * ((oy + y) * shot[0] + ox + col * cw)
                shown = shot[2][start:start + 3 * cw]
                in_picture = 0 <= y + up < side and col * cw < side
                if in_picture and text:
                    break  # the picture's lines may cross the text over it
                if in_picture:
                    at = 3 * ((y + up) * side + col * cw)
                    drawn = picture[at:at + 3 * min(cw, side - col * cw)]
                    drawn += bytes(len(shown) - len(drawn))
                    bad = shown != drawn
                    if (row, col) in holes:
                        bad = any(shown[i:i + 3] not in (bytes(3), drawn[i:i + 3])
                                  for i in range(0, len(shown), 3))
                elif text:
                    bad = any(shown[i:i + 3] in colours for i in range(0, len(shown), 3))
                else:
                    bad = shown != ground
                if bad:
                    wrong.append("cell (%d, %d) %s" % (
                        row + 1, col + 1, "differs from the picture" if in_picture else
                        "shows the picture's colours" if text else "is not of one ground colour"))
                    break
    return wrong


def judge_screen(terminal, checks, env, args, when):
    """What the window shows while the program waits at its prompt: the text rows, the picture
    fitted to the window as it is now equal pixel for pixel outside the text, and black
    everywhere else. Screenshots are kept under names that say when. False when the prompt
    never showed."""
    out = terminal.out
    where = "%s %s" % (terminal.name, when)
    # The first look keeps the names it always had.
    slug = "" if when == "at the prompt" else "-" + when.replace(" ", "-")
    size = terminal.picture_size()
    checks.note("%s: a picture of %d x %d pixels" % (where, size, size))
    expected = None
    expected_path = os.path.join(out, "expected%s.ppm" % slug)
    try:
        # The full-size picture is the one the helper writes without a size.
        subprocess.run([args.expected_picture, expected_path] +
                       ([str(size)] if size < PICTURE_WIDTH else []),
                       check=True, timeout=TOOL_TIMEOUT)
        expected = read_ppm(expected_path)
        if not checks.expect(expected[:2] == (size, size), "%s: the expected picture is %dx%d" %
                             ((where,) + expected[:2])):
            expected = None
    except (OSError, subprocess.SubprocessError, ValueError) as error:
        checks.expect(False, "%s: no expected picture of %d pixels: %s" % (where, size, error))

    def prompt_shown():
        # Every cell of the window is written (black blanks where there is no text): the blanks
        # at the ends of the rows say nothing.
        text = [line.rstrip(" ") for line in terminal.screen_text() or []]
        return text if PROMPT[:columns] in text else None

    area = terminal.text_area()
    columns, rows = area[2] // terminal.cell[0], area[3] // terminal.cell[1]
    lines = wait_for(prompt_shown, STEP_TIMEOUT, interval=0.3)
    if not checks.expect(lines, "%s: the prompt shows on screen" % where):
        terminal.save_window(os.path.join(out, "%s%s.png" % (terminal.name, slug)))
        return False
    check_text(checks, lines, where, columns)

    # Only cells of the window: a window narrower than the text cuts it.
    covered = {(r, c) for r, c in covered_cells(lines) if r < rows and c < columns}
    shot_path = os.path.join(out, "screen%s.ppm" % slug)
    wrong = []

    def picture_matches():
        nonlocal wrong
        shot = screenshot(env, shot_path)
        if shot is None:
            wrong = [(0, 0, None, None)]
            return False
        wrong = terminal.picture_wrong(shot, expected, covered)
        return not wrong

    if expected:
        checks.expect(wait_for(picture_matches, STEP_TIMEOUT, interval=0.5),
                      "%s: the picture on screen equals the drawn one outside the text: %s" %
                      (where, describe_wrong(wrong)))
        ground = [w for w in wrong if w[3] == 0]
        checks.expect(not ground, "%s: the ground outside the text is black: %s" %
                      (where, describe_wrong(ground)))
    # The text shows on black too, also where the terminal's own background is light. The
    # cursor's cell is left out.
    shot = screenshot(env, shot_path)
    text_cells = covered - {(3, len(PROMPT))}
    off_black = cells_off_black(shot, terminal.origin(), terminal.cell, text_cells) if shot else [
        (0, 0, None)]
    checks.expect(not off_black, "%s: the text shows on black: %d of %d cells do not: %s" %
                  (where, len(off_black), len(text_cells), ", ".join(
                      "cell (%d, %d) on %s" % (r + 1, c + 1, "?" if g is None else "%06x" % g)
                      for r, c, g in off_black[:3])))
    if shot and terminal.ground_checked:
        stray = terminal.outside_picture(shot, size, covered)
        checks.expect(not stray, "%s: the window is black beside and below the picture: %s" %
                      (where, describe_wrong(stray)))
    terminal.save_window(os.path.join(out, "%s%s.png" % (terminal.name, slug)))
    return True


def check_screen_kept(terminal, checks, env, interrupted=False):
    """After the key, with the window's size given back or kept as the user made it: the screen
    as it stood at the prompt, neither rewrapped nor scrolled, and the shell on the next row (after
    the prompt, on its row, when Ctrl-C ended the program); the ground of every other cell of the
    window black."""

    def shell_shown():
        text = terminal.screen_text()
        return text if text and any(SHELL_PROMPT.strip() in line for line in text) else None

    lines = wait_for(shell_shown, STEP_TIMEOUT, interval=0.3) or []
    if interrupted:
        expected = [LAST_STATUS, NOTE, PROMPT + SHELL_PROMPT.strip()]
        shell = {(3, c) for c in range(len(PROMPT), len(PROMPT) + len(SHELL_PROMPT) + 1)}
    else:
        expected = [LAST_STATUS, NOTE, PROMPT, SHELL_PROMPT.strip()]
        shell = set()
    checks.expect([line.rstrip(" ") for line in lines[1:1 + len(expected)]] == expected,
                  "%s: after the %s, the text as at the prompt and the shell after it: %r" %
                  (terminal.name, "signal" if interrupted else "key", lines[:6]))
    shot = screenshot(env, os.path.join(terminal.out, "after-key.ppm"))
    area = terminal.text_area()
    columns, rows = area[2] // terminal.cell[0], area[3] // terminal.cell[1]
    cells = {(r, c) for r in range(rows) for c in range(columns)
             if (r, c) not in shell and (shell or r != 4)}
    off_black = cells_off_black(shot, terminal.origin(), terminal.cell, cells) if shot else [
        (0, 0, None)]
    checks.expect(not off_black, "%s: after the key the window is black but for the shell's row: "
                  "%d cells are not: %s" % (terminal.name, len(off_black), ", ".join(
                      "cell (%d, %d) on %s" % (r + 1, c + 1, "?" if g is None else "%06x" % g)
                      for r, c, g in off_black[:3])))
    terminal.save_window(os.path.join(terminal.out, "%s-after-key.png" % terminal.name))


def fresh_out(args):
    """The run's output folder, emptied of an earlier run's files."""
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        path = os.path.join(out, name)
        if os.path.isfile(path):
            os.remove(path)
    return out


def clean_environment():
    """This process's environment without what would tell the program it runs in another
    terminal or multiplexer than the one under test."""
    env = dict(os.environ)
    for name in ("WINDOWID", "TMUX", "STY", "KITTY_WINDOW_ID", "KITTY_PID", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


def run(terminal_class, args, checks, processes, private):
    out = fresh_out(args)
    env = clean_environment()
    screen_width, screen_height = terminal_class.screen
    env["DISPLAY"] = start_xvfb(processes, screen_width, screen_height)
    checks.note("%s on display %s" % (terminal_class.name, env["DISPLAY"]))
    # Keep the pointer off the window: the focus follows it, and a focused terminal may skip
    # the urgency hint.
    tool(env, "xdotool", "mousemove", str(screen_width - 1), str(screen_height - 1))

    status_path = os.path.join(out, "status")
    processes.expect_pid_file(os.path.join(out, "shell.pid"), "sh")
    processes.expect_pid_file(os.path.join(out, "program.pid"),
                              os.path.basename(args.program)[:15])
    terminal = terminal_class(checks, processes, out, private, env)
    terminal.expected_tool = args.expected_picture
    terminal.start(["sh", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                       "RunInTerminal.sh"),
                    os.path.abspath(args.program), TITLE_BEFORE, SHELL_PROMPT])

    # The program starts once the terminal shows what the shell before it wrote, as when a
    # person types its name: a terminal still busy starting up answers late.
    ready = wait_for(lambda: terminal.title() == TITLE_BEFORE, START_TIMEOUT)
    if not ready:
        raise RuntimeError("the terminal never showed the shell's title %r, it shows %r" %
                           (TITLE_BEFORE, terminal.title()))
    terminal.measure_cell()
    checks.note("%s: cells of %d x %d pixels" % ((terminal.name,) + terminal.cell))
    started = time.monotonic()
    sizes = WindowSizes(terminal) if terminal.gives_size_back else None
    with open(os.path.join(out, "go"), "w"):
        pass

    checks.expect(wait_for(lambda: terminal.title() == "Kurvalina", START_TIMEOUT),
                  "%s: the window title becomes 'Kurvalina', it is %r" %
                  (terminal.name, terminal.title()))
    # The bell rings after the whole picture has been sent, right before the prompt.
    rang = wait_for(terminal.bell_rang, DRAW_TIMEOUT)
    if checks.expect(rang, "%s: the bell rang within %gs" % (terminal.name, DRAW_TIMEOUT)):
        checks.note("%s: bell %.1fs after the start" % (terminal.name, time.monotonic() - started))
    terminal.check_window()
    terminal.focus()
    if not judge_screen(terminal, checks, env, args, "at the prompt"):
        return  # the rest needs the program waiting at its prompt
    if terminal.resizable:
        # Shrunk to about half and grown back (and more): each time the whole window as at a start
        # at that size, whatever the terminal made of it on its own.
        width, height = terminal.window_geometry()[2:]
        if sizes:
            sizes.paused.set()  # the check sizes the window here, not the program
        for where, part in terminal.resize_steps:
            size = (int(width * part), int(height * part))
            terminal.resize(*size)
            checks.note("%s: window %s to %d x %d" % ((terminal.name, where) + size))
            if not judge_screen(terminal, checks, env, args, where):
                return
        user_size = terminal.window_geometry()[2:]
    terminal.while_waiting(args.expected_picture)

    checks.expect(not os.path.exists(status_path),
                  "%s: the program waits for a key after the prompt" % terminal.name)
    if args.interrupt:
        # Ctrl-C as the terminal's line discipline sends it, to the program alone: the shell
        # script that waits for it must stay.
        os.kill(read_pid(os.path.join(out, "program.pid")), signal.SIGINT)
        ending, wanted = "Ctrl-C", "130"
    else:
        terminal.key("x")
        ending, wanted = "one key", "0"
    status = wait_for(lambda: read_text(status_path).strip(), STEP_TIMEOUT)
    checks.expect(status == wanted, "%s: %s ends the program with exit status %s, got %r" %
                  (terminal.name, ending, wanted, status))
    checks.note("%s: key answered %.1fs after the start" %
                (terminal.name, time.monotonic() - started))
    terminal.after_exit()
    if sizes and terminal.resizable:
        sizes.check_kept(checks, user_size)
    elif sizes:
        sizes.check_given_back(checks)
    if sizes:
        check_screen_kept(terminal, checks, env, args.interrupt)
    terminal.after_screen_kept()

    if terminal.title_stack:
        checks.expect(wait_for(lambda: terminal.title() == TITLE_BEFORE, STEP_TIMEOUT),
                      "%s: the title is back to %r, it is %r" %
                      (terminal.name, TITLE_BEFORE, terminal.title()))
    # The key must not reach the shell: the command typed next is echoed exactly as typed.
    command = "stty -a > stty; echo typed-ok"
    wait_for(lambda: SHELL_PROMPT.strip() in "".join(terminal.screen_text() or []), STEP_TIMEOUT,
             interval=0.3)
    terminal.type(command)
    modes = wait_for(lambda: read_text(os.path.join(out, "stty")), STEP_TIMEOUT)
    checks.expect(modes and re.search(r"(^|\s)icanon\b", modes) and
                  re.search(r"(^|\s)echo\b", modes),
                  "%s: the shell afterwards reads lines with echo: %r" % (terminal.name, modes))

    # After Ctrl-C the shell goes on after the program's prompt, on its row.
    def shell_lines(lines):
        return [line[len(PROMPT):] if args.interrupt and line.startswith(PROMPT) else line
                for line in lines]

    # Cells right of what the shell writes may still show what was there before.
    def starts_a_line(lines, text):
        return any(line.startswith(text) for line in shell_lines(lines))

    def command_done():
        text = terminal.screen_text()
        return text if text and terminal.command_output_shown(shell_lines(text), command,
                                                              "typed-ok") else None

    after = wait_for(command_done, STEP_TIMEOUT, interval=0.3) or []
    checks.expect(starts_a_line(after, SHELL_PROMPT + command),
                  "%s: the typed command is echoed and runs: %r" % (terminal.name, after[-4:]))

    # A cleared screen puts the shell prompt on row 1 with the cursor right after it.
    terminal.type("printf '\\033[H\\033[2J'")

    def cursor_after_prompt():
        shot = screenshot(env, os.path.join(out, "after.ppm"))
        return shot and terminal.cursor_in(shot, 0, len(SHELL_PROMPT))

    checks.expect(wait_for(cursor_after_prompt, STEP_TIMEOUT, interval=0.3),
                  "%s: the cursor shows again after the run" % terminal.name)


# Terminals driven from modules of their own beside this file are named "Module:Class"; they
# subclass TerminalRun from this module.
TERMINALS = {"xterm": XtermRun, "kitty": KittyRun, "mlterm": "MltermRun:MltermRun",
             "xterm-small": "SmallXtermRun:SmallXtermRun", "konsole": "KonsoleRun:KonsoleRun",
             "gnome-terminal": "GnomeTerminalRun:GnomeTerminalRun",
             "xfce4-terminal": "XfceTerminalRun:XfceTerminalRun", "tilix": "TilixRun:TilixRun",
             "tmux35-xterm-vt340": "TmuxRun:Tmux35SixelRun",
             "tmux35-xterm": "TmuxRun:Tmux35BrailleRun",
             "tmux33-xterm-vt340": "TmuxRun:Tmux33Run", "urxvt": "UrxvtRun:UrxvtRun",
             "screen": "ScreenRun:ScreenRun", "terminology": "TerminologyRun:TerminologyRun"}


def terminal_class_named(name):
    entry = TERMINALS[name]
    if isinstance(entry, str):
        module, class_name = entry.split(":")
        # The modules import this one by name: let them find it as it already runs.
        sys.modules.setdefault("RealTerminalRun", sys.modules[__name__])
        entry = getattr(importlib.import_module(module), class_name)
    return entry


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--terminal", choices=sorted(TERMINALS), required=True)
    parser.add_argument("--program", required=True, help="the built kurvalina")
    parser.add_argument("--expected-picture", required=True,
                        help="the helper that writes the drawn picture as a PPM file")
    parser.add_argument("--out", required=True, help="folder for screenshots and dumps")
    parser.add_argument("--interrupt", action="store_true",
                        help="end the program at its prompt by Ctrl-C instead of a key")
    parser.add_argument("--tmux-root", help="a Debian 13 root with its tmux (made there when "
                        "missing), for the terminals run through tmux 3.5")
    args = parser.parse_args()

    terminal_class = terminal_class_named(args.terminal)
    reason = terminal_class.unavailable(args)
    if reason:
        print("skipped: " + reason)
        return SKIP

    return run_checked(args.terminal, args.out, "kurvalina-e2e-",
                       lambda checks, processes, private:
                       run(terminal_class, args, checks, processes, private))


def run_checked(name, out, prefix, body, private_mode=0o700):
    """Runs body(checks, processes, private) with a private folder (short: a unix socket's path
    has room for about a hundred characters); whatever it started is ended and the folder removed
    afterwards, also when it fails. A terminal that ends before it shows a window gets one more
    run. The exit status for the checks' outcome."""
    for attempt in (1, 2):
        checks = Checks()
        processes = Processes()
        private = tempfile.mkdtemp(prefix=prefix)
        os.chmod(private, private_mode)
        again = False
        try:
            body(checks, processes, private)
        except StartFailed as error:
            again = attempt == 1
            if again:
                checks.note("%s: %s; starting over once" % (name, error))
            else:
                checks.expect(False, "%s: %s" % (name, error))
        except (RuntimeError, OSError, subprocess.SubprocessError, ValueError) as error:
            checks.expect(False, "%s: %s" % (name, error))
        finally:
            processes.stop_all()
            shutil.rmtree(private, ignore_errors=True)
        if not again:
            break
    if checks.failures:
        print("%d checks failed; screenshots and dumps in %s" % (len(checks.failures), out))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
