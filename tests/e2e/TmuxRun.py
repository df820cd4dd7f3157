"""xterm with tmux inside it for the real-terminal check (RealTerminalRun.py --terminal
tmux35-xterm-vt340 | tmux35-xterm | tmux33-xterm-vt340).

tmux 3.5a is Debian 13's, built with sixel: it is taken from a minimal Debian 13 root made once
with mmdebstrap (kept in the folder --tmux-root names) and run on this system through that root's
own loader and libraries. It answers the program's queries itself, sixel included whatever
terminal it runs in, so the program must learn from tmux whether its client shows sixel: in xterm
-ti vt340 it does, and the picture is checked pixel for pixel below the text rows; in xterm as it
ships it does not, and the picture comes as braille text cells. tmux 3.3a (Debian 12's, the one
installed here) has no sixel: braille too. After the run nothing of tmux's stand-ins for images
("SIXEL IMAGE (WxH)" and rows of '+') may be on screen.

tmux runs with the pane's title as the window's title, so the title checks read what the program
sets. In xterm -ti vt340 it keeps its status line at the bottom, as it starts by default: its pane
then ends above the window's last row, and tmux passes an erase in a colour there on as a rectangle
fill (DECFRA), which xterm as a VT340 ignores. The pane is black beside and below the picture all
the same. Elsewhere the status line is off, so the pane is the whole window."""

import argparse
import os
import shlex
import shutil
import subprocess

import BraillePicture
import RealTerminalRun as base

# The rows the run writes its text to; under tmux the picture starts below them.
TEXT_ROWS = 5
ROOT_TIMEOUT = 900
LOADER = "lib64/ld-linux-x86-64.so.2"  # the root's own, which runs its tmux here
TMUX_CONFIG = """set -g set-titles on
set -g set-titles-string '#T'
"""


def make_root(root):
    """Debian 13's tmux in a minimal root at root, made once: None, or why it cannot be had."""
    if os.path.exists(os.path.join(root, "usr", "bin", "tmux")):
        return None
    if shutil.which("mmdebstrap") is None:
        return "not installed: mmdebstrap (makes the Debian 13 root with tmux 3.5a)"
    partial = root + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    os.makedirs(os.path.dirname(os.path.abspath(root)), exist_ok=True)
    try:
        result = subprocess.run(
            ["mmdebstrap", "--variant=minbase", "--include=tmux", "trixie", partial,
             "http://deb.debian.org/debian"],
            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=ROOT_TIMEOUT)
    except subprocess.TimeoutExpired:
        shutil.rmtree(partial, ignore_errors=True)
        return "no Debian 13 root with tmux within %ds (slow or no network)" % ROOT_TIMEOUT
    if result.returncode != 0:
        shutil.rmtree(partial, ignore_errors=True)
        lines = result.stderr.strip().splitlines() or ["?"]
        return "no Debian 13 root with tmux (no network?): " + lines[-1]
    os.rename(partial, root)
    return None


class TmuxRun(base.XtermRun):
    """xterm as it ships (no window operations), tmux in it, the program in tmux's pane."""

    options = []
    version = ""  # what tmux -V must say
    # tmux takes no window requests; the checks resize the window themselves.
    gives_size_back = False
    keeps_window = True
    resizable = False
    status_line = False  # tmux's status line in the window's last row

    def tmux_wrapper(self, bin_dir):
        """Makes bin_dir/tmux start the tmux under test, if it is not the installed one."""

    def start(self, command):
        bin_dir = os.path.join(self.private, "bin")
        os.makedirs(bin_dir)
        self.tmux_wrapper(bin_dir)
        # The program asks the tmux it finds on PATH, as it would on a system with one tmux.
        self.env.update(PATH=bin_dir + os.pathsep + self.env.get("PATH", ""), LANG="C.UTF-8",
                        TMUX_TMPDIR=self.private)
        self.env.pop("LC_ALL", None)
        tmux = shutil.which("tmux", path=self.env["PATH"])
        found = base.tool(self.env, tmux, "-V").strip()
        if found != self.version:
            raise RuntimeError("%s is %r, not %r" % (tmux, found, self.version))
        config = os.path.join(self.private, "tmux.conf")
        with open(config, "w") as f:
            f.write(TMUX_CONFIG + ("" if self.status_line else "set -g status off\n"))
        self.tmux = tmux
        self.socket = os.path.join(self.private, "tmux.socket")
        super().start([tmux, "-u", "-S", self.socket, "-f", config, "new-session", "-c", self.out,
                       " ".join(shlex.quote(word) for word in command)])
        # The server outlives its client when the window goes: it is ended with the run.
        server = os.path.join(self.out, "tmux.pid")
        pid = base.wait_for(lambda: base.tool(self.env, tmux, "-S", self.socket,
                                              "display-message", "-p", "#{pid}").strip(),
                            base.STEP_TIMEOUT)
        with open(server, "w") as f:
            f.write(pid or "")
        self.processes.expect_pid_file(server, "tmux: server")

    def text_area(self):
        """The pane's part of xterm's text area: all of it above tmux's status line."""
        area = super().text_area()
        if area is None or not self.status_line:
            return area
        heights = base.tool(self.env, self.tmux, "-S", self.socket, "display-message", "-p",
                            "#{client_height} #{pane_height}").split()
        if len(heights) != 2:
            return None
        client, pane = (int(v) for v in heights)
        x, y, width, height = area
        return x, y, width, height // client * pane

    def screen_text(self):
        """The pane's lines: tmux's status line left off."""
        lines = super().screen_text()
        if lines is None or not self.status_line:
            return lines
        return lines[:self.text_area()[3] // self.cell[1]]

    def cells(self):
        area = self.text_area()
        return area[2] // self.cell[0], area[3] // self.cell[1]

    def after_exit(self):
        """tmux shows an image it cannot pass on as "SIXEL IMAGE (WxH)" and rows of '+': none of
        that is on screen after the run (at the prompt the text rows held the run's text only)."""
        lines = base.wait_for(self.screen_text, base.STEP_TIMEOUT) or []
        self.save_window(os.path.join(self.out, self.name + "-after-exit.png"))
        junk = [(n + 1, line) for n, line in enumerate(lines)
                if "SIXEL IMAGE" in line or "++" in line]
        self.checks.expect(lines and not junk,
                           "%s: after the run no image stand-ins are on screen: %r" %
                           (self.name, junk[:3] or lines[:3]))


class Tmux35(TmuxRun):
    version = "tmux 3.5a"

    @classmethod
    def unavailable(cls, args):
        reason = super().unavailable(args)
        if reason:
            return reason
        if not args.tmux_root:
            return "no --tmux-root given"
        reason = make_root(args.tmux_root)
        if reason is None and not os.path.exists(os.path.join(args.tmux_root, LOADER)):
            reason = "the Debian 13 root has no %s: not an amd64 system" % LOADER
        return reason

    def tmux_wrapper(self, bin_dir):
        root = os.path.abspath(base_args().tmux_root)
        libraries = ":".join(os.path.join(root, d) for d in
                             ("usr/lib/x86_64-linux-gnu", "lib/x86_64-linux-gnu"))
        script = os.path.join(bin_dir, "tmux")
        with open(script, "w") as f:
            f.write("#!/bin/sh\nexec %s --library-path %s %s \"$@\"\n" % (
                shlex.quote(os.path.join(root, LOADER)),
                shlex.quote(libraries), shlex.quote(os.path.join(root, "usr", "bin", "tmux"))))
        os.chmod(script, 0o755)


def base_args():
    """The run's arguments, as RealTerminalRun read them."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--tmux-root")
    parser.add_argument("--expected-picture")
    return parser.parse_known_args()[0]


class Tmux35SixelRun(Tmux35):
    """tmux 3.5a in xterm -ti vt340: the picture in sixel below the text rows."""

    name = "tmux35-xterm-vt340"
    status_line = True
    ground_checked = True
    picture_row = TEXT_ROWS

    def picture_size(self):
        """A side tmux passes on pixel for pixel: it encodes every image again for xterm, scaling
        the rows of cells it covers to the whole sixel rows (six pixels) those hold, output row y
        from input row y * covered // out (tmux 3.5a's image-sixel.c). The largest side of whole
        sixel rows whose every row keeps its place."""
        columns, rows = self.cells()
        height = self.cell[1]

        def kept(side):
            covered = (side + height - 1) // height * height
            out = covered // 6 * 6
            return side % 6 == 0 and side <= out and all(
                y * covered // out == y for y in range(side))

        side = min(base.PICTURE_WIDTH, columns * self.cell[0], (rows - TEXT_ROWS - 1) * height)
        while side > 0 and not kept(side):
            side -= 1
        return side

    def picture_wrong(self, shot, expected, covered):
        # The picture starts below the text rows, so every one of its pixels is compared.
        x, y = self.origin()
        return base.compare_picture(shot, (x, y + TEXT_ROWS * self.cell[1]), expected, self.cell,
                                    set())

    def while_waiting(self, expected_tool):
        """tmux drops its images on any resize of the pane, also where the picture keeps its
        side: made 20 columns wider, the window shows the same picture again, on black."""
        columns, rows = self.cells()
        side = self.picture_size()
        width, height = self.window_geometry()[2:]
        base.tool(self.env, "xdotool", "windowsize", self.window,
                  str(width + 20 * self.cell[0]), str(height))
        if not self.checks.expect(base.wait_for(lambda: self.cells() == (columns + 20, rows),
                                                base.STEP_TIMEOUT),
                                  "%s: the window grew to %d x %d cells, it has %r" %
                                  (self.name, columns + 20, rows, self.cells())):
            return
        self.checks.expect(self.picture_size() == side, "%s: the picture keeps its side %d" %
                           (self.name, side))
        base.judge_screen(self, self.checks, self.env,
                          argparse.Namespace(expected_picture=expected_tool), "wider")


class BrailleChecks(BraillePicture.BraillePicture):
    """The picture as braille text cells below the text rows, read from xterm's text dump."""

    def raw_screen(self):
        return base.XtermRun.screen_text(self)

    def check_window(self):
        super().check_window()
        self.focus()  # xterm dumps its text on a key
        self.check_braille()

    def picture_size(self):
        return min(base.PICTURE_WIDTH, self.text_area()[2])


class Tmux35BrailleRun(BrailleChecks, Tmux35):
    """tmux 3.5a in xterm as it ships, without sixel: braille, and none of tmux's stand-ins."""

    name = "tmux35-xterm"
    terminal_id = []


class Tmux33Run(BrailleChecks, TmuxRun):
    """tmux 3.3a, the one installed here, in xterm -ti vt340: braille as before, since tmux
    3.3a passes no sixel on."""

    name = "tmux33-xterm-vt340"
    tools = base.XtermRun.tools + ["tmux"]
    version = "tmux 3.3a"

    @classmethod
    def unavailable(cls, args):
        reason = super().unavailable(args)
        if reason:
            return reason
        found = base.tool(dict(os.environ), "tmux", "-V").strip()
        return None if found == cls.version else "the installed tmux is %r, not %r" % (
            found, cls.version)
