"""gnome-terminal for the real-terminal check (RealTerminalRun.py --terminal gnome-terminal): VTE
shows no sixel and answers no kitty query, so the picture comes as braille text cells below the
text rows.

gnome-terminal lives on D-Bus: the run gives it a session bus of its own, starts its server with
an application id of its own (so no other server is reused) and settings in memory, and reads the
screen's text and the terminal's place through the accessibility interface (at-spi), which VTE
fills with the text it shows. The bell reaches X as a keyboard bell, which a small listener on
the display records."""

import os
import select
import subprocess
import sys
import time

import BraillePicture
import RealTerminalRun as base

APP_ID = "org.kurvalina.Check"

# Reads the first terminal widget's text and its place on the screen through at-spi, in the
# application of the given process (its name there differs between releases); it runs under
# Debian's own python3, where the bindings are installed. A second argument asks for that many
# times the characters the widget counts (Konsole counts from the top of its scrollback).
ATSPI_READER = r"""
import json, sys
import pyatspi

def terminal(node, depth=0):
    if node is None or depth > 20:
        return None
    if node.getRoleName() == "terminal":
        return node
    for child in node:
        found = terminal(child, depth + 1)
        if found:
            return found
    return None

for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.get_process_id() != int(sys.argv[1]):
        continue
    found = terminal(app)
    if found:
        box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        text = found.queryText()
        print(json.dumps({"extents": [box.x, box.y, box.width, box.height],
                          "text": text.getText(0, text.characterCount * int(
                              (sys.argv + ["1"])[2]))}))
        break
"""

# Prints a line for every keyboard bell rung on the display (XKB bell notifications).
BELL_LISTENER = r"""
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
opcode, event_base, error_base = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
major, minor = ctypes.c_int(1), ctypes.c_int(0)
x.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
if not x.XkbQueryExtension(display, opcode, event_base, error_base, major, minor):
    sys.exit("no XKB")
USE_CORE_KEYBOARD, BELL_NOTIFY_MASK, BELL_NOTIFY = 0x100, 1 << 8, 8
x.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XkbSelectEvents(display, USE_CORE_KEYBOARD, BELL_NOTIFY_MASK, BELL_NOTIFY_MASK)
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
event = ctypes.create_string_buffer(192)
print("listening", flush=True)
while True:
    x.XNextEvent(display, event)
    kind = int.from_bytes(event.raw[0:4], sys.byteorder)
    # XkbAnyEvent: type, serial, send_event, display, time, then xkb_type.
    xkb_type = int.from_bytes(event.raw[40:44], sys.byteorder)
    if kind == event_base.value and xkb_type == BELL_NOTIFY:
        print("bell", flush=True)
"""


class BusServices:
    """The services a private session bus started on its own (the terminal's helpers, the
    accessibility bus): they are its descendants, ended by id before the bus itself. It stands in
    the run's list of started processes."""

    def __init__(self, daemon):
        self.daemon = daemon

    def poll(self):
        return None

    def descendants(self):
        children = {}
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % name) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(name))
        found = []
        waiting = [self.daemon.pid]
        while waiting:
            for child in children.get(waiting.pop(), []):
                found.append(child)
                waiting.append(child)
        return found

    def terminate(self):
        for pid in reversed(self.descendants()):
            base.terminate(pid)

    def wait(self, timeout=None):
        return 0

    def kill(self):
        pass


def read_accessible(terminal, pid, past_count=1):
    """(text area extents, text) of the terminal widget of that process, as at-spi shows it, or
    None; the text as far as past_count times the characters the widget counts."""
    import json
    out = base.tool(terminal.env, "/usr/bin/python3", "-c", ATSPI_READER, str(pid),
                    str(past_count))
    try:
        found = json.loads(out)
    except ValueError:
        return None
    return tuple(found["extents"]), found["text"]


def start_session_bus(terminal):
    """A session bus of the run's own: its address goes into the terminal's environment."""
    daemon = terminal.processes.start(
        "dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address"],
        env=terminal.env, stdout=subprocess.PIPE,
        stderr=open(os.path.join(terminal.out, "dbus.log"), "w"))
    terminal.processes.started.append(("bus services", BusServices(daemon)))
    if not select.select([daemon.stdout], [], [], base.START_TIMEOUT)[0]:
        raise RuntimeError("the session bus did not tell its address")
    address = daemon.stdout.readline().decode().strip()
    if not address:
        raise RuntimeError("the session bus ended before telling its address")
    terminal.env["DBUS_SESSION_BUS_ADDRESS"] = address


def start_bell_listener(terminal):
    terminal.bell_path = os.path.join(terminal.out, "bell")
    listener = terminal.processes.start(
        "bell listener", [sys.executable, "-c", BELL_LISTENER], env=terminal.env,
        stdout=open(terminal.bell_path, "w"), stderr=open(os.path.join(terminal.out,
                                                                        "bell.log"), "w"))
    if not base.wait_for(lambda: base.read_text(terminal.bell_path), base.STEP_TIMEOUT):
        raise RuntimeError("the bell listener did not start: %r" % (listener.poll(),))


def bell_recorded(terminal):
    return "bell" in base.read_text(terminal.bell_path).split()


class GnomeTerminalRun(BraillePicture.BraillePicture, base.TerminalRun):
    """gnome-terminal 3.46 (VTE 0.70) or 3.56 (VTE 0.80) with its default profile: it honours a
    resize in cells (CSI 8 t), swaps the axes of one in pixels (CSI 4 t), keeps a title stack."""

    name = "gnome-terminal"
    tools = ["Xvfb", "dbus-daemon", "/usr/libexec/gnome-terminal-server", "gnome-terminal",
             "/usr/bin/python3", "xdotool", "xwininfo", "import"]
    gives_size_back = True
    # The rows given back narrower must neither be rewrapped nor come back as stripes when the
    # shell's output scrolls them.
    written_over_counts = (30,)

    def start(self, command):
        self.fresh_home()
        # Settings in memory: the default profile, nothing read from or written to the user's.
        self.env.update(GSETTINGS_BACKEND="memory")
        self.env.pop("NO_AT_BRIDGE", None)  # the accessibility bridge reads the screen
        start_session_bus(self)
        start_bell_listener(self)
        log = open(os.path.join(self.out, "gnome-terminal.log"), "w")
        server = self.processes.start(
            "gnome-terminal-server", ["/usr/libexec/gnome-terminal-server", "--app-id", APP_ID],
            env=self.env, cwd=self.out, stdout=log, stderr=subprocess.STDOUT)

        def server_ready():
            if server.poll() is not None:
                raise RuntimeError("gnome-terminal-server ended with %r" % server.returncode)
            return "true" in base.tool(
                self.env, "dbus-send", "--session", "--print-reply",
                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.NameHasOwner", "string:" + APP_ID)

        if not base.wait_for(server_ready, base.START_TIMEOUT):
            raise RuntimeError("gnome-terminal-server did not take its name on the bus")
        # The client asks the server for a window and ends.
        client = self.processes.start(
            "gnome-terminal", ["gnome-terminal", "--app-id", APP_ID, "--working-directory",
                               self.out, "--"] + command,
            env=self.env, cwd=self.out, stdout=log, stderr=subprocess.STDOUT)
        try:
            client.wait(timeout=base.START_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise RuntimeError("gnome-terminal did not hand the window to its server")
        self.find_window(server)
        self.before = None

    def bell_rang(self):
        return bell_recorded(self)

    def command_output_shown(self, lines, command, output):
        """Once the window has been given its columns back, VTE 0.70's accessible text joins a
        command's output to the line it was typed on (the screen itself shows them apart)."""
        return super().command_output_shown(lines, command, output) or any(
            line.startswith(base.SHELL_PROMPT + command + output) for line in lines)

    def accessible(self):
        return read_accessible(self, self.window_pid)

    def text_area(self):
        """The cells' area: the widget less VTE's padding of one pixel on each side."""
        found = self.accessible()
        if not found or found[0][2] <= 2 or found[0][3] <= 2:
            return None
        return base.inset(found[0], 1)

    def measure_cell(self):
        # The accessibility tree shows up a little after the window.
        base.wait_for(self.text_area, base.STEP_TIMEOUT, interval=0.3)
        super().measure_cell()
        self.before = self.text_area()

    def raw_screen(self):
        """The visible rows' text as VTE shows it, braille included: the last rows of the
        accessible text, which holds the scrolled-off lines before them."""
        found = self.accessible()
        size = self.cells()
        if not found or not size:
            return None
        lines = found[1].split("\n")
        if len(lines) > size[1] and lines[-1] == "":
            lines.pop()  # the newline that ends the last row
        return lines[-size[1]:]

    def check_window(self):
        area = self.text_area()
        before = self.before
        # VTE swaps the axes of CSI 4 t: 734 x 742 pixels asked that way makes a narrow strip.
        self.checks.expect(
            area is not None and (area[2:] == before[2:] or
                                  (area[2] >= 734 and area[3] >= 742)),
            "gnome-terminal: the text area is at least 734 x 742 or as it was %r, it is %r" %
            (before, area))
        self.check_braille()

