#!/usr/bin/env python3
"""Runs kurvalina in foot, a Wayland terminal, at foot's default window size (700 x 500, which the
program cannot change) inside a headless sway, and checks what a person sees: the title, the
picture scaled to fit above the last text row pixel for pixel on a black ground, the text on
black, the bell, the key that ends the run, and a terminal that still works afterwards.

Run as root, the compositor and everything on it run as the unprivileged system user USER
(tools/install-packages creates it): sway and foot are not meant to run as root.

Exit status: 0 all checks passed, 1 a check failed, 77 a tool or the user the run needs is
missing. Screenshots and the terminal's text dumps stay in the --out folder.
"""

import argparse
import collections
import json
import os
import pwd
import re
import shlex
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import RealTerminalRun as base  # noqa: E402

USER = "kurvalina-e2e"
APP_ID = "kurvalina-foot"
KEYBOARD_DELAY = "150"  # milliseconds
PAD = 2  # foot's default padding around the cells, pinned in its configuration below
BLACK = 0x000000
TEXT = 0xc0c0c0
PICTURE_COLOURS = {0xffffff, 0xff00ff, 0xffff00}  # curves, vertical and horizontal axis


def account():
    """Popen arguments that run a process as USER when this runs as root, else none."""
    if os.geteuid() != 0:
        return {}
    entry = pwd.getpwnam(USER)
    return {"user": entry.pw_uid, "group": entry.pw_gid, "extra_groups": []}


def owned_dir(path, user, mode):
    os.makedirs(path, mode=mode)
    os.chmod(path, mode)
    if user:
        os.chown(path, user["user"], user["group"])
    return path


def colour_counts(pixels):
    counts = collections.Counter(pixels)
    return ", ".join("%06x x %d" % (c, n) for c, n in counts.most_common(4))


class FootRun(base.TerminalRun):
    """foot on a headless sway: sway's tree gives the title and the window's place, grim the
    pixels, wtype the keys; foot runs a command on the bell and pipes its visible text to a file
    on a key binding of its own."""

    name = "foot"
    tools = ["sway", "swaymsg", "foot", "grim", "wtype"]

    def __init__(self, checks, processes, out, private, user):
        self.user = user
        self.runtime = owned_dir(os.path.join(private, "runtime"), user, 0o700)
        home = owned_dir(os.path.join(private, "home"), user, 0o700)
        self.work = owned_dir(os.path.join(private, "work"), user, 0o755)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
               "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
               "XDG_CACHE_HOME": os.path.join(home, "cache"),
               "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_RUNTIME_DIR": self.runtime}
        super().__init__(checks, processes, out, private, env)
        self.bell_path = os.path.join(self.work, "bell")
        self.visible_path = os.path.join(self.work, "visible")

    def tool(self, *argv, binary=False):
        """Standard output of a short-lived Wayland tool, empty when it fails or takes too long."""
        try:
            result = subprocess.run(argv, env=self.env, capture_output=True,
                                    timeout=base.TOOL_TIMEOUT, **self.user)
        except subprocess.TimeoutExpired:
            return b"" if binary else ""
        output = result.stdout if result.returncode == 0 else b""
        return output if binary else output.decode("utf-8", errors="replace")

    def start_compositor(self):
        config = os.path.join(self.private, "sway.conf")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution 1024x768 position 0 0\n"
                    "default_border none\n"
                    "default_floating_border none\n"
                    "focus_follows_mouse no\n"
                    "xwayland disable\n"
                    # Floating keeps the size foot asks for; tiling would stretch it.
                    'for_window [app_id="^%s$"] floating enable, move position 0 0\n' % APP_ID)
        env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman")
        self.processes.start("sway", ["sway", "--config", config], env=env, cwd=self.work,
                             stdout=subprocess.DEVNULL,
                             stderr=open(os.path.join(self.out, "sway.log"), "w"), **self.user)

        def sockets():
            names = os.listdir(self.runtime)
            display = [n for n in names if re.fullmatch(r"wayland-\d+", n)]
            ipc = [n for n in names if re.fullmatch(r"sway-ipc\..*\.sock", n)]
            return (display[0], ipc[0]) if display and ipc else None

        found = base.wait_for(sockets, base.START_TIMEOUT)
        if not found:
            raise RuntimeError("sway did not open its sockets within %gs" % base.START_TIMEOUT)
        self.env.update(WAYLAND_DISPLAY=found[0],
                        SWAYSOCK=os.path.join(self.runtime, found[1]))

    def start(self, command):
        self.start_compositor()
        config = os.path.join(self.private, "foot.ini")
        bell = "echo rang >> " + shlex.quote(self.bell_path)
        partial = self.visible_path + ".part"
        # Renamed when complete, so that a reader never sees half of it.
        dump = "cat > %s && mv %s %s" % (shlex.quote(partial), shlex.quote(partial),
                                         shlex.quote(self.visible_path))
        # foot 1.17 and later shrink a floating window to whole cells, unless told not to (the
        # key is unknown to earlier releases, which keep the size as it is).
        whole_cells = "resize-by-cells=no\n" if self.version() >= (1, 17) else ""
        with open(config, "w") as f:
            f.write("[main]\n"
                    "pad=%dx%d\n"
                    "%s"
                    "[bell]\n"
                    "command=sh -c '%s'\n"
                    "command-focused=yes\n"
                    "[key-bindings]\n"
                    "pipe-visible=[sh -c '%s'] Control+Shift+F12\n" %
                    (PAD, PAD, whole_cells, bell, dump))
        # The cell size is read from foot's log at level info, which newer releases no longer
        # write unless asked.
        self.process = self.processes.start(
            "foot", ["foot", "--config", config, "--app-id", APP_ID, "--log-level", "info"] +
            command,
            env=self.env, cwd=self.work, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.out, "foot.log"), "w"), **self.user)
        if not base.wait_for(self.node, base.START_TIMEOUT):
            raise RuntimeError("no foot window appeared within %gs" % base.START_TIMEOUT)

    def version(self):
        """foot's release as a tuple of numbers, () when it does not tell."""
        found = re.search(r"version: (\d+)\.(\d+)", self.tool("foot", "--version"))
        return tuple(int(n) for n in found.groups()) if found else ()

    def node(self):
        """foot's window in sway's tree, or None."""
        try:
            tree = json.loads(self.tool("swaymsg", "-r", "-t", "get_tree") or "null")
        except ValueError:
            return None
        nodes = [tree] if tree else []
        while nodes:
            node = nodes.pop()
            if node.get("app_id") == APP_ID and node.get("pid") == self.process.pid:
                return node
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def title(self):
        node = self.node()
        return node.get("name") if node else None

    def window_geometry(self):
        node = self.node()
        if not node:
            return None
        rect = node["rect"]
        return rect["x"], rect["y"], rect["width"], rect["height"]

    def check_window(self):
        geometry = self.window_geometry()
        self.checks.expect(geometry is not None and geometry[2:] == (700, 500),
                           "foot: the window keeps its default size 700 x 500: %r" % (geometry,))

    def text_area(self):
        return base.inset(self.window_geometry(), PAD)

    def measure_cell(self):
        """The size of a text cell as foot reports it in its log, and the grid foot makes of the
        text area with it. The shell's first size comes before foot knows its window (80 x 24),
        so the grid is confirmed from the shell afterwards."""
        log = os.path.join(self.out, "foot.log")
        cell = base.wait_for(lambda: re.search(r"cell width=(\d+), height=(\d+)",
                                               base.read_text(log)), base.STEP_TIMEOUT)
        area = self.text_area()
        if not cell or not area:
            raise RuntimeError("the cell size is unknown: %r, %r" % (cell, area))
        self.cell = (int(cell.group(1)), int(cell.group(2)))
        self.columns, self.rows = area[2] // self.cell[0], area[3] // self.cell[1]

    def bell_rang(self):
        return os.path.exists(self.bell_path)

    def focus(self):
        self.tool("swaymsg", "[app_id=\"^%s$\"] focus" % APP_ID)

    # Each wtype brings a keyboard of its own; keys sent at once after it appears get lost.
    def key(self, name):
        self.tool("wtype", "-s", KEYBOARD_DELAY, "-k", name)

    def type(self, text):
        self.tool("wtype", "-s", KEYBOARD_DELAY, "-d", "10", text, "-k", "Return")

    def screenshot(self, path):
        """The whole output as (width, height, RGB bytes), also kept in path, or None."""
        data = self.tool("grim", "-t", "ppm", "-", binary=True)
        if not data:
            return None
        with open(path, "wb") as f:
            f.write(data)
        try:
            return base.read_ppm(path)
        except (OSError, ValueError, IndexError):
            return None

    def save_window(self, path):
        geometry = self.window_geometry()
        if geometry:
            png = self.tool("grim", "-g", "%d,%d %dx%d" % geometry, "-", binary=True)
            if png:
                with open(path, "wb") as f:
                    f.write(png)

    def screen_text(self):
        """The visible screen's lines through foot's pipe-visible binding, or None."""
        try:
            os.remove(self.visible_path)
        except FileNotFoundError:
            pass
        self.tool("wtype", "-s", KEYBOARD_DELAY, "-M", "ctrl", "-M", "shift", "-k", "F12",
                  "-m", "shift", "-m", "ctrl")
        if not base.wait_for(lambda: os.path.exists(self.visible_path), 2.0):
            return None
        with open(self.visible_path, encoding="utf-8", errors="replace") as f:
            return self.keep_text(f.read())


class QuietChecks(base.Checks):
    """Checks of one attempt among several: only the last attempt's failures are reported."""

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def cell_pixels(shot, origin, cell, row, col):
    ox, oy = origin
    cw, ch = cell
    return [base.pixel(shot, ox + col * cw + x, oy + row * ch + y)
            for y in range(ch) for x in range(cw)]


def cursor_outlined(shot, origin, cell, row, col):
    """Whether the cell shows a cursor: foot draws a block, or only its outline while no
    keyboard is there (wtype's goes away with it), so the cell's left and top edges differ from
    the background, taken from a blank cell further right."""
    ox, oy = origin
    cw, ch = cell
    background = base.pixel(shot, ox + (col + 3) * cw + 1, oy + row * ch + 1)
    x0, y0 = ox + col * cw, oy + row * ch
    edges = [(x0, y) for y in range(y0, y0 + ch)] + [(x, y0) for x in range(x0, x0 + cw)]
    return all(base.pixel(shot, x, y) != background for x, y in edges)


def check_screen(checks, terminal, shot, expected, size, covered, cursor, beyond):
    """The picture at size x size pixels in the corner and the text cells on black; with beyond,
    also every other cleared cell black."""
    origin, cell = terminal.origin(), terminal.cell
    ox, oy = origin
    cw, ch = cell
    name = terminal.name

    def in_text(x, y):
        return (y // ch, x // cw) in covered

    # foot fills an opaque sixel area with its own background (#111111): the program must
    # paint its black itself.
    stray = [base.pixel(shot, ox + x, oy + y) for y in range(size) for x in range(size)
             if not in_text(x, y)]
    stray = [p for p in stray if p != BLACK and p not in PICTURE_COLOURS]
    checks.expect(not stray,
                  "%s: the %d x %d picture area shows only black and the picture's colours "
                  "outside the text: %d pixels do not (%s)" %
                  (name, size, size, len(stray), colour_counts(stray)))

    if expected is not None:
        wrong = base.compare_picture(shot, origin, expected, cell, covered)
        checks.expect(not wrong, "%s: the picture on screen equals the drawn one scaled to "
                      "%d x %d outside the text: %s" % (name, size, size,
                                                        base.describe_wrong(wrong)))

    # Text on black: no picture pixels and no terminal background in the cells written.
    bad_cells = []
    for row, col in sorted(covered):
        if (row, col) == cursor or col >= terminal.columns:
            continue
        pixels = cell_pixels(shot, origin, cell, row, col)
        ground = collections.Counter(pixels).most_common(1)[0][0]
        if ground != BLACK or PICTURE_COLOURS & set(pixels):
            bad_cells.append((row + 1, col + 1, colour_counts(pixels)))
    checks.expect(not bad_cells, "%s: the text cells show text on black only: %d do not, "
                  "e.g. %r" % (name, len(bad_cells), bad_cells[:3]))

    note = [p for col in range(len(base.NOTE)) for p in cell_pixels(shot, origin, cell, 2, col)]
    brightest = max(note, key=lambda p: (p >> 16) + (p >> 8 & 0xff) + (p & 0xff))
    checks.expect(brightest == TEXT, "%s: the note is written in #%06x, its brightest pixel is "
                  "#%06x" % (name, TEXT, brightest))

    if not beyond:
        return
    # The cells the program cleared beyond the picture, down to the last row.
    grid_width, grid_height = terminal.columns * cw, terminal.rows * ch
    not_black = [base.pixel(shot, ox + x, oy + y)
                 for y in range(grid_height) for x in range(grid_width)
                 if (x >= size or y >= size) and not in_text(x, y)]
    not_black = [p for p in not_black if p != BLACK]
    checks.expect(not not_black, "%s: the cleared cells beside and below the picture are "
                  "black: %d pixels are not (%s)" % (name, len(not_black),
                                                     colour_counts(not_black)))


def expected_picture(args, checks, out, size):
    """The drawn picture scaled to size x size, or None when the tool cannot make it."""
    path = os.path.join(out, "expected-%d.ppm" % size)
    made = subprocess.run([args.expected_picture, path, str(size)],
                          capture_output=True, text=True, timeout=base.TOOL_TIMEOUT)
    if not checks.expect(made.returncode == 0, "foot: %s writes the picture at %d x %d: %s" %
                         (os.path.basename(args.expected_picture), size, size,
                          made.stderr.strip())):
        return None
    expected = base.read_ppm(path)
    if expected[:2] != (size, size):
        raise RuntimeError("the expected picture is %dx%d" % expected[:2])
    return expected


def picture_size(terminal):
    """The picture's side: as large as the cells above the last row allow, at most 700."""
    cw, ch = terminal.cell
    return min(base.PICTURE_WIDTH, terminal.columns * cw, (terminal.rows - 1) * ch)


def check_screen_settles(checks, terminal, shot_path, expected, size, covered, cursor,
                         beyond):
    """check_screen on screenshots until one passes or time is up; the last one's failures
    count. The last frames may still be on their way."""
    failures = []

    def screen_right():
        nonlocal failures
        shot = terminal.screenshot(shot_path)
        if shot is None:
            failures = ["foot: grim took no screenshot"]
            return False
        attempt = QuietChecks()
        check_screen(attempt, terminal, shot, expected, size, covered, cursor, beyond)
        failures = attempt.failures
        return not failures

    base.wait_for(screen_right, base.STEP_TIMEOUT / 2, interval=0.5)
    for failure in failures:
        checks.expect(False, failure)


def run(args, checks, processes, private, user):
    out = base.fresh_out(args)

    terminal = FootRun(checks, processes, out, private, user)
    work = terminal.work
    status_path = os.path.join(work, "status")
    processes.expect_pid_file(os.path.join(work, "shell.pid"), "sh")
    processes.expect_pid_file(os.path.join(work, "program.pid"),
                              os.path.basename(args.program)[:15])
    try:
        drive(args, checks, terminal, out, status_path)
    finally:
        for name in ("size", "status", "stty", "bell"):
            if os.path.isfile(os.path.join(work, name)):
                shutil.copy(os.path.join(work, name), out)


def drive(args, checks, terminal, out, status_path):
    # Copies USER can reach wherever the build is (a home of root's is closed to it).
    programs = os.path.join(terminal.private, "bin")
    os.makedirs(programs)
    os.chmod(programs, 0o755)
    program = shutil.copy(args.program, programs)
    script = shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                      "RunInTerminal.sh"), programs)
    for path in (program, script):
        os.chmod(path, 0o755)
    terminal.start(["sh", script, program, base.TITLE_BEFORE, base.SHELL_PROMPT])
    ready = base.wait_for(lambda: terminal.title() == base.TITLE_BEFORE, base.START_TIMEOUT)
    if not ready:
        raise RuntimeError("the terminal never showed the shell's title %r, it shows %r" %
                           (base.TITLE_BEFORE, terminal.title()))
    terminal.measure_cell()
    cw, ch = terminal.cell
    size = picture_size(terminal)
    checks.note("foot: %d x %d cells of %d x %d pixels, picture %d x %d" %
                (terminal.columns, terminal.rows, cw, ch, size, size))

    expected = expected_picture(args, checks, out, size)

    started = time.monotonic()
    with open(os.path.join(terminal.work, "go"), "w"):
        pass

    checks.expect(base.wait_for(lambda: terminal.title() == "Kurvalina", base.START_TIMEOUT),
                  "foot: the window title becomes 'Kurvalina', it is %r" % terminal.title())
    rang = base.wait_for(terminal.bell_rang, base.DRAW_TIMEOUT)
    if checks.expect(rang, "foot: the bell rang within %gs" % base.DRAW_TIMEOUT):
        checks.note("foot: bell %.1fs after the start" % (time.monotonic() - started))
    terminal.check_window()
    terminal.focus()

    def prompt_shown():
        # Every cell of the window is written: the blanks at the ends of the rows say nothing.
        text = [line.rstrip(" ") for line in terminal.screen_text() or []]
        return text if base.PROMPT in text else None

    lines = base.wait_for(prompt_shown, base.STEP_TIMEOUT, interval=0.3)
    if not checks.expect(lines, "foot: the prompt shows on screen"):
        terminal.save_window(os.path.join(out, "foot.png"))
        return
    base.check_text(checks, lines, "foot")

    covered = base.covered_cells(lines)
    cursor = next(((row, len(line)) for row, line in enumerate(lines) if line == base.PROMPT),
                  None)
    check_screen_settles(checks, terminal, os.path.join(out, "screen.ppm"), expected, size,
                         covered, cursor, beyond=True)
    terminal.save_window(os.path.join(out, "foot.png"))

    # The compositor makes the window smaller, then larger (the program cannot): each time the
    # whole window is painted again, the picture at the size the new cells allow, black around.
    # sway sizes a floating window about its centre: back into the corner each time.
    for where, window in (("shrunk", (350, 250)), ("grown", (760, 740))):
        terminal.tool("swaymsg", '[app_id="^%s$"] resize set width %d px height %d px, '
                      'move position 0 0' % ((APP_ID,) + window))
        if not checks.expect(base.wait_for(lambda: terminal.window_geometry() == (0, 0) + window,
                                           base.STEP_TIMEOUT),
                             "foot: sway makes the window %d x %d: %r" %
                             (window + (terminal.window_geometry(),))):
            continue
        area = terminal.text_area()
        terminal.columns, terminal.rows = area[2] // cw, area[3] // ch
        size = picture_size(terminal)
        checks.note("foot: %s to %d x %d cells, picture %d x %d" %
                    (where, terminal.columns, terminal.rows, size, size))
        expected = expected_picture(args, checks, out, size)
        lines = base.wait_for(prompt_shown, base.STEP_TIMEOUT, interval=0.3) or []
        base.check_text(checks, lines, "foot " + where, terminal.columns)
        covered = {(r, c) for r, c in base.covered_cells(lines)
                   if r < terminal.rows and c < terminal.columns}
        check_screen_settles(checks, terminal, os.path.join(out, where + ".ppm"), expected, size,
                             covered, cursor, beyond=True)
        terminal.save_window(os.path.join(out, "foot-%s.png" % where))

    checks.expect(not os.path.exists(status_path),
                  "foot: the program waits for a key after the prompt")
    terminal.key("x")
    status = base.wait_for(lambda: base.read_text(status_path).strip(), base.STEP_TIMEOUT)
    checks.expect(status == "0", "foot: one key ends the program with exit status 0, got %r" %
                  status)
    checks.note("foot: key answered %.1fs after the start" % (time.monotonic() - started))

    # foot has a title stack: the title the shell set comes back.
    checks.expect(base.wait_for(lambda: terminal.title() == base.TITLE_BEFORE, base.STEP_TIMEOUT),
                  "foot: the title is back to %r, it is %r" %
                  (base.TITLE_BEFORE, terminal.title()))

    # The key must not reach the shell: the command typed next is echoed exactly as typed.
    command = "stty -a > stty; echo typed-ok"
    base.wait_for(lambda: base.SHELL_PROMPT.strip() in "".join(terminal.screen_text() or []),
                  base.STEP_TIMEOUT, interval=0.3)
    terminal.type(command)
    modes = base.wait_for(lambda: base.read_text(os.path.join(terminal.work, "stty")),
                          base.STEP_TIMEOUT)
    checks.expect(modes and re.search(r"(^|\s)icanon\b", modes) and
                  re.search(r"(^|\s)echo\b", modes),
                  "foot: the shell afterwards reads lines with echo: %r" % modes)
    grid = re.search(r"rows (\d+); columns (\d+)", modes or "")
    checks.expect(grid and (int(grid.group(1)), int(grid.group(2))) ==
                  (terminal.rows, terminal.columns),
                  "foot: the shell sees the %d x %d cells the picture was sized for: %r" %
                  (terminal.columns, terminal.rows, grid and grid.groups()))

    def starts_a_line(lines, text):
        return any(line.startswith(text) for line in lines)

    def command_done():
        text = terminal.screen_text()
        return text if text and starts_a_line(text, "typed-ok") else None

    after = base.wait_for(command_done, base.STEP_TIMEOUT, interval=0.3) or []
    checks.expect(starts_a_line(after, base.SHELL_PROMPT + command),
                  "foot: the typed command is echoed and runs: %r" % after[-4:])

    # A cleared screen puts the shell prompt on row 1 with the cursor right after it.
    terminal.type("printf '\\033[H\\033[2J'")

    def cursor_after_prompt():
        shot = terminal.screenshot(os.path.join(out, "after.ppm"))
        return shot and cursor_outlined(shot, terminal.origin(), terminal.cell, 0,
                                        len(base.SHELL_PROMPT))

    checks.expect(base.wait_for(cursor_after_prompt, base.STEP_TIMEOUT, interval=0.3),
                  "foot: the cursor shows again after the run")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built kurvalina")
    parser.add_argument("--expected-picture", required=True,
                        help="the helper that writes the drawn picture as a PPM file")
    parser.add_argument("--out", required=True, help="folder for screenshots and dumps")
    args = parser.parse_args()

    missing = [t for t in FootRun.tools if shutil.which(t) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return base.SKIP
    try:
        user = account()
    except KeyError:
        print("skipped: run as root, and there is no user %s to run sway as "
              "(tools/install-packages creates it)" % USER)
        return base.SKIP

    # USER reaches its own folders inside the private one, and lists nothing.
    return base.run_checked("foot", args.out, "kurvalina-foot-",
                            lambda checks, processes, private:
                            run(args, checks, processes, private, user),
                            private_mode=0o711)


if __name__ == "__main__":
    sys.exit(main())
