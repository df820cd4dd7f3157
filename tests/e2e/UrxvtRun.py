"""rxvt-unicode for the real-terminal check (RealTerminalRun.py --terminal urxvt): it erases to
its own background (white here), not the current one, so the program's black must be written;
its pictures are text cells."""

import os
import subprocess

import BraillePicture
import RealTerminalRun as base

# A perl extension of the run's own: on F12 it writes the screen's rows to a file.
DUMP_EXTENSION = r"""
sub on_user_command {
    my ($self, $command) = @_;
    return () unless $command eq "kurvalina:dump";
    open my $out, ">:utf8", "$ENV{KURVALINA_DUMP}.part" or return ();
    for my $row (0 .. $self->nrow - 1) {
        print $out $self->ROW_t($row), "\n";
    }
    close $out;
    rename "$ENV{KURVALINA_DUMP}.part", $ENV{KURVALINA_DUMP};
    ()
}
"""


class UrxvtRun(BraillePicture.BraillePicture, base.XtermRun):
    """urxvt in black on white: it sets the urgency hint on the bell and keeps no title stack."""

    name = "urxvt"
    tools = ["Xvfb", "urxvt", "xdotool", "xprop", "xwininfo", "import"]
    border = 2  # the internal border, pinned at launch
    title_stack = False
    resizable = False  # the resize is judged in other terminals

    def start(self, command):
        extensions = os.path.join(self.private, "perl")
        os.makedirs(extensions)
        with open(os.path.join(extensions, "kurvalina"), "w") as f:
            f.write(DUMP_EXTENSION)
        self.dump = os.path.join(self.private, "dump.txt")
        self.env.update(KURVALINA_DUMP=self.dump)
        process = self.processes.start("urxvt", [
            "urxvt", "-bg", "white", "-fg", "black", "-fn", "fixed", "-b", str(self.border),
            "+sb", "-ptab", "-pe", "kurvalina", "-perl-lib", extensions,
            "-xrm", "URxvt.urgentOnBell: true",
            "-xrm", "URxvt.keysym.F12: perl:kurvalina:dump",
            "-e"] + command, env=self.env, cwd=self.out, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.out, "urxvt.log"), "w"))
        self.find_window(process)

    def text_area(self):
        return self.text_window()  # the border lies around the child window, not inside it

    def check_window(self):
        self.focus()  # the text is dumped on a key
        self.check_braille()

    def raw_screen(self):
        """The screen's rows, braille included, or None."""
        if os.path.exists(self.dump):
            os.remove(self.dump)
        self.key("F12")
        if not base.wait_for(lambda: os.path.exists(self.dump), base.STEP_TIMEOUT):
            return None
        with open(self.dump, encoding="utf-8", errors="replace") as f:
            return f.read().split("\n")[:-1]
