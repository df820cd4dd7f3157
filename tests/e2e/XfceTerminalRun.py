"""xfce4-terminal on a 1366 x 768 screen for the real-terminal check (RealTerminalRun.py
--terminal xfce4-terminal): VTE, as in gnome-terminal, with menus above the text area that make
its window taller than the text. The program's window must stay on the screen, never get smaller
than it was, and be as it was after the run; the braille picture fits what the window gets."""

import os
import subprocess

import GnomeTerminalRun as vte
import RealTerminalRun as base


class XfceTerminalRun(vte.GnomeTerminalRun):
    """xfce4-terminal 1.0 (VTE 0.70) with its default settings, a process of its own (no
    server shared with other windows) on a session bus of the run's own."""

    name = "xfce4-terminal"
    tools = ["Xvfb", "dbus-daemon", "xfce4-terminal", "/usr/bin/python3", "xdotool", "xwininfo",
             "import"]
    screen = (1366, 768)

    def start(self, command):
        self.fresh_home()
        # The bell is off by default; on, it reaches X as a keyboard bell.
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "xfce4", "terminal")
        os.makedirs(config)
        with open(os.path.join(config, "terminalrc"), "w") as f:
            f.write("[Configuration]\nMiscBell=TRUE\n")
        self.env.pop("NO_AT_BRIDGE", None)  # the accessibility bridge reads the screen
        vte.start_session_bus(self)
        vte.start_bell_listener(self)
        process = self.processes.start(
            "xfce4-terminal", ["xfce4-terminal", "--disable-server", "--working-directory",
                               self.out, "-x"] + command,
            env=self.env, cwd=self.out, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.out, "xfce4-terminal.log"), "w"))
        self.find_window(process)
        self.before = None
        self.raw = []

    def bells(self):
        return base.read_text(self.bell_path).split().count("bell")

    def measure_cell(self):
        super().measure_cell()
        # It rings while it starts: only a bell after this one is the program's.
        self.bells_before = self.bells()

    def bell_rang(self):
        return self.bells() > self.bells_before

    def title(self):
        """The title the program set: xfce4-terminal shows it after its own name by default."""
        return super().title().removeprefix("Terminal - ")

    def check_window(self):
        geometry = self.window_geometry()
        width, height = self.screen
        self.checks.expect(
            geometry is not None and geometry[0] >= 0 and geometry[1] >= 0 and
            geometry[0] + geometry[2] <= width and geometry[1] + geometry[3] <= height,
            "xfce4-terminal: the whole window is on the %d x %d screen: %r" %
            (width, height, geometry))
        self.check_braille()

