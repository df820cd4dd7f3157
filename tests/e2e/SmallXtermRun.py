"""xterm at its default size in a light theme for the real-terminal check
(RealTerminalRun.py --terminal xterm-small): window operations stay off, as xterm ships, so the
window keeps its 80 x 24 cells and the picture is scaled down to fit them."""

import RealTerminalRun as base


class SmallXtermRun(base.XtermRun):
    """xterm -ti vt340 with black text on white, which ignores the program's window move and
    resize."""

    name = "xterm-small"
    options = ["-bg", "white", "-fg", "black"]
    resizable = False  # the resize is judged in the other xterm run
    keeps_window = True

    def check_window(self):
        super().check_window()
        area = self.text_area()
        self.checks.expect(area is not None and
                           (area[2] // self.cell[0], area[3] // self.cell[1]) == (80, 24),
                           "xterm-small: the text area holds 80 x 24 cells: %r" % (area,))
