"""tilix for the real-terminal check (RealTerminalRun.py --terminal tilix): VTE, as in
gnome-terminal, inside a window of tilix's own with its title bar and a terminal title above the
text area. The program's window must never get smaller than it was and be as it was after the run;
the braille picture fits what the window gets."""

import os
import shlex
import subprocess

import GnomeTerminalRun as vte


class TilixRun(vte.GnomeTerminalRun):
    """tilix 1.9 (VTE 0.70) with its default settings in memory, a process of its own on a session
    bus of the run's own."""

    name = "tilix"
    tools = ["Xvfb", "dbus-daemon", "tilix", "/usr/bin/python3", "xdotool", "xwininfo", "import"]

    def start(self, command):
        self.fresh_home()
        self.env.update(GSETTINGS_BACKEND="memory")
        self.env.pop("NO_AT_BRIDGE", None)  # the accessibility bridge reads the screen
        vte.start_session_bus(self)
        vte.start_bell_listener(self)
        process = self.processes.start(
            "tilix", ["tilix", "--new-process", "--working-directory", self.out, "-e",
                      shlex.join(command)],
            env=self.env, cwd=self.out, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.out, "tilix.log"), "w"))
        self.find_window(process)
        self.before = None

    def title(self):
        """The title the program set: tilix shows it after its own name by default."""
        return super().title().removeprefix("Tilix: ")
