"""mlterm for the real-terminal check (RealTerminalRun.py --terminal mlterm): sixel graphics on
its default white background, which the program's black ground must cover."""

import os
import re
import subprocess
import time

import RealTerminalRun as base


class MltermRun(base.XtermRun):
    """mlterm in its default colours: it sizes its window on request but never moves it, sets
    the urgency hint on the bell when told to, and writes a snapshot of its screen's text on a
    key bound to its own "snapshot" command. The snapshot leaves trailing blanks off, written
    ones too."""

    name = "mlterm"
    tools = ["Xvfb", "mlterm", "xdotool", "xprop", "xwininfo", "import"]
    border = 2  # the inner border, pinned at launch
    # Shrunk and grown back only; the shell's output after the run is not judged.
    resize_steps = base.TerminalRun.resize_steps
    scroll_counts = ()

    def start(self, command):
        # A home of its own: no user configuration; the snapshots land in its ~/.mlterm.
        home = os.path.join(self.private, "home")
        self.snapshots = os.path.join(home, ".mlterm")
        os.makedirs(self.snapshots)
        with open(os.path.join(self.snapshots, "key"), "w") as f:
            f.write('F12="proto:snapshot dump UTF-8"\n')
        self.env.update(HOME=home)
        process = self.processes.start("mlterm", [
            "mlterm", "--border=%d" % self.border,
            "--sbmod=none",  # no scroll bar beside the text
            "--sl=0",  # no lines kept above the screen: the snapshot is the screen
            "--urgent=true",  # the bell sets the urgency hint
            "--im=none",
            "--restart=false",  # a crash ends the run instead of starting a mlterm no one stops
            "--logmsg=false",
            "--blink=false",
            "--working-directory=" + self.out,
            "-e"] + command, env=self.env, cwd=self.out, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.out, "mlterm.log"), "w"))
        self.find_window(process)

    def text_window(self):
        """The widest child window, the one the text is drawn in (the other one holds the
        scroll bar, unmapped here): (absolute x, absolute y, width, height)."""
        tree = base.tool(self.env, "xwininfo", "-id", self.window, "-tree")
        children = re.findall(
            r"^\s+0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", tree, re.M)
        if not children:
            return None
        width, height, x, y = (int(v) for v in max(children, key=lambda c: int(c[0])))
        return x, y, width, height

    def measure_cell(self):
        super().measure_cell()
        self.before = self.window_geometry()

    def check_window(self):
        geometry = self.window_geometry()
        self.checks.expect(
            geometry is not None and self.before is not None and geometry[:2] == self.before[:2],
            "mlterm: the window stays where it was: %r, was %r" % (geometry, self.before))
        area = self.text_area()
        self.checks.expect(area is not None and area[2] >= 734 and area[3] >= 742,
                           "mlterm: the text area was sized to at least 734 x 742: %r" % (area,))

    def screen_text(self):
        """The visible screen's lines, or None."""
        for name in os.listdir(self.snapshots):
            if name.startswith("dump"):
                os.remove(os.path.join(self.snapshots, name))
        self.key("F12")

        def finished_snapshot():
            names = [n for n in os.listdir(self.snapshots) if n.startswith("dump")]
            if not names:
                return None
            path = os.path.join(self.snapshots, names[0])
            size = os.path.getsize(path)
            time.sleep(0.1)
            return path if size > 0 and os.path.getsize(path) == size else None

        path = base.wait_for(finished_snapshot, base.STEP_TIMEOUT)
        if path is None:
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            # Cells a sixel picture covers come out as blanks.
            return [line.rstrip(" ") for line in self.keep_text(f.read())]
