"""GNU screen in xterm for the real-terminal check (RealTerminalRun.py --terminal screen): screen
drops 24-bit colours, so the program's colours come from the 256-colour palette; its pictures are
text cells, and the window's title is screen's hardstatus, which it passes on to xterm's."""

import os

import BraillePicture
import RealTerminalRun as base

SCREEN_RC = r"""startup_message off
vbell off
term screen-256color
hardstatus off
termcapinfo xterm* 'hs:ts=\E]2;:fs=\007:ds=\E]2;\007'
hardstatus string "%h"
"""


class ScreenRun(BraillePicture.BraillePicture, base.XtermRun):
    """screen 4.9 inside xterm with 256 colours, which keeps no title stack."""

    name = "screen"
    tools = ["Xvfb", "xterm", "screen", "xdotool", "xprop", "xwininfo", "import"]
    title_stack = False
    resizable = False
    options = ["-tn", "xterm-256color", "-xrm", "XTerm*allowWindowOps: true"]

    def start(self, command):
        # Beside the run's files: xterm's text dumps land in the private folder, which is
        # emptied before each.
        rc = os.path.join(self.out, "screenrc")
        with open(rc, "w") as f:
            f.write(SCREEN_RC)
        self.env.update(SCREENDIR=os.path.join(self.out, "screens"))
        os.makedirs(self.env["SCREENDIR"], mode=0o700, exist_ok=True)
        super().start(["screen", "-c", rc, "-q"] + command)

    def check_window(self):
        self.focus()  # the text is dumped on a key
        self.check_braille()

    def raw_screen(self):
        return base.XtermRun.screen_text(self)
