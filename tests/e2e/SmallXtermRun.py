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

    def measure_cell(self):
        super().measure_cell()
        self.before = self.window_geometry(), self.text_area()

    def check_window(self):
        now = self.window_geometry(), self.text_area()
        self.checks.expect(None not in now and now == self.before,
                           "xterm-small: the window keeps its place and size: %r, was %r" %
                           (now, self.before))
        area = now[1]
        self.checks.expect(area is not None and
                           (area[2] // self.cell[0], area[3] // self.cell[1]) == (80, 24),
                           "xterm-small: the text area holds 80 x 24 cells: %r" % (area,))
