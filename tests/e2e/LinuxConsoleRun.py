#!/usr/bin/env python3
"""Runs kurvalina on the Linux text console, the kernel's own terminal: Debian's kernel boots in
QEMU (software emulation) into a small system of our own (LinuxConsoleSystem.sh,
LinuxConsoleInit.sh) with fbcon on a 1024 x 768 framebuffer, 128 x 48 cells of 8 x 16 pixels,
TERM=linux, in the kernel's font or console-setup's Lat15-Fixed16. Screenshots through QEMU's
monitor at the prompt, after the key (Enter, sent as a key press) and after the shell's next
output; they are read by LinuxConsoleScreen.py: the text rows glyph by glyph with the font the
console used, the picture's figures, and the picture cell by cell against the expected one made
by the tests' own reference (kurvalina_expected_picture --blocks): half blocks in the kernel's
font, which has them, full blocks in Lat15-Fixed16, which has not.

Exit status: 0 all checks passed, 1 a check failed, 77 QEMU or the kernel package or a tool the
system needs is missing. The screenshots (PNG) and the logs stay in the --out folder.
"""

import argparse
import base64
import os
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import LinuxConsoleScreen as console  # noqa: E402
import RealTerminalRun as base  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
COLUMNS, ROWS = 128, 48
# Software emulation on a shared machine: the boot and the drawing take seconds, not minutes.
BOOT_TIMEOUT = 90.0
PROMPT_TIMEOUT = 120.0
STEP_TIMEOUT = 30.0
SYSTEM_TIMEOUT = 600.0  # the first run downloads the kernel package
# Which blocks each font shows (measured): the kernel's 8 x 16 has the half blocks.
BLOCKS = {"kernel": "half", "lat15": "full"}


class Serial:
    """The lines the small system's /init writes to its serial port, read as they come."""

    def __init__(self, path, log):
        self.sock = connect(path)
        self.lines = queue.Queue()
        self.log = log
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        pending = b""
        with open(self.log, "wb") as log:
            while True:
                try:
                    chunk = self.sock.recv(4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    self.lines.put(None)
                    return
                log.write(chunk)
                log.flush()
                pending += chunk
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    self.lines.put(line.decode("ascii", "replace").strip("\r"))

    def wait(self, accept, timeout):
        """The first line accept() takes within timeout seconds, skipping the rest; None when
        there is none, or the system ended."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                self.lines.put(None)  # still ended for the next wait
                return None
            if accept(line):
                return line

    def send(self, text):
        self.sock.sendall(text.encode())


def connect(path):
    """A connection to QEMU's Unix socket at path, once QEMU listens there."""
    def attempt():
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(path)
            return s
        except OSError:
            s.close()
            return None

    found = base.wait_for(attempt, base.START_TIMEOUT)
    if not found:
        raise RuntimeError("QEMU did not listen on %s within %gs" % (path, base.START_TIMEOUT))
    return found


class Monitor:
    """QEMU's human monitor: one command at a time, each answered up to the next prompt."""

    def __init__(self, path):
        self.sock = connect(path)
        self.sock.settimeout(STEP_TIMEOUT)
        self.answer()

    def answer(self):
        data = b""
        while not data.endswith(b"(qemu) "):
            chunk = self.sock.recv(4096)
            if not chunk:
                raise RuntimeError("QEMU's monitor closed")
            data += chunk
        return data.decode("utf-8", "replace")

    def command(self, text):
        self.sock.sendall(text.encode() + b"\n")
        return self.answer()


def screendump(monitor, path):
    """The screen as (width, height, RGB bytes), or None."""
    if os.path.exists(path):
        os.unlink(path)
    monitor.command("screendump " + path)
    try:
        return base.read_ppm(path)
    except (OSError, ValueError, IndexError):
        return None


def settled(monitor, path):
    """The screen once two screenshots a second apart agree, None when it has not settled
    within STEP_TIMEOUT."""
    previous = None

    def same():
        nonlocal previous
        shot = screendump(monitor, path)
        found = shot if shot is not None and shot == previous else None
        previous = shot
        return found

    return base.wait_for(same, STEP_TIMEOUT, interval=1.0)


def check_text_rows(checks, screen, font, where, cursor=None):
    """The program's text: row 1 blank, the last status line, the note and the prompt on rows 2
    to 4, in the console's light grey on black, never bright white; the cursor's cell, where
    given, is read as a blank."""
    expected = ["", base.LAST_STATUS, base.NOTE, base.PROMPT]
    for row, want in enumerate(expected):
        text, colours = screen.text(row, font, cursor)
        checks.expect(text == want, "%s: row %d reads %r, expected %r" % (where, row + 1, text,
                                                                          want))
        checks.expect(colours <= {console.TEXT_COLOUR},
                      "%s: row %d is drawn in %s, expected light grey %06x only" %
                      (where, row + 1, ", ".join("%06x" % c for c in sorted(colours)),
                       console.TEXT_COLOUR))


def run(args, checks, private):
    system = os.path.join(args.work, "system")
    made = subprocess.run(["bash", os.path.join(HERE, "LinuxConsoleSystem.sh"), args.program,
                           system], timeout=SYSTEM_TIMEOUT)
    if made.returncode == base.SKIP:
        return base.SKIP
    if made.returncode != 0:
        raise RuntimeError("the small system was not made: status %d" % made.returncode)
    expected_path = os.path.join(args.out, "expected.txt")
    subprocess.run([args.expected_picture, "--blocks", BLOCKS[args.font], str(COLUMNS),
                    str(ROWS), expected_path], check=True, timeout=STEP_TIMEOUT)
    expected = console.read_expected(expected_path)

    append = "vga=0x318 console=tty0 quiet loglevel=0 consoleblank=0 logo.nologo panic=-1"
    if args.font == "lat15":
        append += " kurvalina.font=lat15"
    monitor_path = os.path.join(private, "monitor")
    serial_path = os.path.join(private, "serial")
    processes = base.Processes()
    try:
        started = time.monotonic()
        # The serial port's socket waits for the driver before the machine starts: no line of
        # /init is lost.
        qemu = processes.start("qemu", [
            "qemu-system-x86_64", "-accel", "tcg", "-m", "512", "-nodefaults", "-vga", "std",
            "-display", "none", "-no-reboot", "-kernel", os.path.join(system, "vmlinuz"),
            "-initrd", os.path.join(system, "initrd.img"), "-append", append,
            "-monitor", "unix:%s,server=on,wait=off" % monitor_path,
            "-chardev", "socket,id=serial,path=%s,server=on,wait=on" % serial_path,
            "-serial", "chardev:serial"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(args.out, "qemu.log"), "w"))
        serial = Serial(serial_path, os.path.join(args.out, "serial.log"))
        monitor = Monitor(monitor_path)
        dump = os.path.join(private, "screen.ppm")

        if not serial.wait(lambda line: line == "font-begin", BOOT_TIMEOUT):
            raise RuntimeError("the system did not boot within %gs" % BOOT_TIMEOUT)
        encoded = []
        if not serial.wait(lambda line: line == "font-end" or encoded.append(line),
                           STEP_TIMEOUT):
            raise RuntimeError("the console's font did not come")
        font_path = os.path.join(args.out, "font.psf")
        with open(font_path, "wb") as f:
            f.write(base64.b64decode("".join(encoded)))
        font = console.Font(open(font_path, "rb").read())
        size = serial.wait(lambda line: line.startswith("size "), STEP_TIMEOUT)
        checks.expect(size == "size %d %d" % (ROWS, COLUMNS),
                      "the console is %d x %d cells: %r" % (COLUMNS, ROWS, size))
        checks.note("booted in %.1fs" % (time.monotonic() - started))

        line = serial.wait(lambda line: line == "prompt" or line.startswith("exit "),
                           PROMPT_TIMEOUT)
        if line != "prompt":
            raise RuntimeError("the program did not wait at its prompt: %r" % line)
        shot = settled(monitor, dump)
        if shot is None:
            raise RuntimeError("the screen did not settle at the prompt")
        checks.note("at the prompt after %.1fs" % (time.monotonic() - started))
        console.write_png(os.path.join(args.out, "prompt.png"), shot)
        screen = console.Screen(shot)
        checks.expect((screen.columns, screen.rows) == (COLUMNS, ROWS),
                      "the screenshot is %d x %d cells" % (screen.columns, screen.rows))
        cursor = (3, len(base.PROMPT))
        checks.expect(screen.cursor(*cursor), "at the prompt the cursor waits after the prompt, "
                      "in row 4, column %d" % (cursor[1] + 1))
        check_text_rows(checks, screen, font, "at the prompt", cursor)
        for text in console.describe(console.figures(screen)):
            checks.note("at the prompt: " + text)
        wrong = console.compare_cells(screen, expected)
        checks.expect(not wrong, "at the prompt: " + console.describe_wrong(wrong))

        monitor.command("sendkey ret")
        status = serial.wait(lambda line: line.startswith("exit "), STEP_TIMEOUT)
        checks.expect(status == "exit 0", "the program ends with status 0 after the key: %r" %
                      status)
        shot = settled(monitor, dump)
        if shot is None:
            raise RuntimeError("the screen did not settle after the key")
        console.write_png(os.path.join(args.out, "after-key.png"), shot)
        after = console.Screen(shot)
        check_text_rows(checks, after, font, "after the key")
        wrong = console.compare_cells(after, expected)
        checks.expect(not wrong, "after the key: " + console.describe_wrong(wrong))

        serial.send("go\n")
        if not serial.wait(lambda line: line == "done", STEP_TIMEOUT):
            raise RuntimeError("the shell did not go on after the program")
        shot = settled(monitor, dump)
        if shot is None:
            raise RuntimeError("the screen did not settle after the shell's output")
        console.write_png(os.path.join(args.out, "after-shell.png"), shot)
        shell = console.Screen(shot)
        # seq writes over the picture where it reaches it: only the first column is its own.
        firsts = "".join(shell.read(row, 0, font)[0] for row in range(shell.rows))
        start = firsts.find("12345")
        checks.expect(start > 3, "the shell's output, 1 to 5, one below the other below the "
                      "prompt: the first column reads %r" % firsts)
        wrong = console.compare_cells(shell, expected,
                                      {(row, 0) for row in range(start, start + 5)})
        checks.expect(not wrong, "after the shell's output, beside it: " +
                      console.describe_wrong(wrong))
        checks.note("the run took %.1fs" % (time.monotonic() - started))
        serial.send("end\n")
        checks.expect(base.wait_for(lambda: qemu.poll() is not None, STEP_TIMEOUT),
                      "the system powers off at the end")
    finally:
        processes.stop_all()
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--font", choices=sorted(BLOCKS), default="kernel")
    parser.add_argument("--expected-picture", required=True,
                        help="kurvalina_expected_picture, which makes the picture to compare with")
    parser.add_argument("--work", required=True,
                        help="where the small system is made; the kernel is kept there")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    if not shutil.which("qemu-system-x86_64"):
        print("qemu-system-x86_64 is not installed (package qemu-system-x86): skipped")
        return base.SKIP
    os.makedirs(args.out, exist_ok=True)
    checks = base.Checks()
    # Unix socket paths must stay short: a folder of its own under /tmp.
    private = tempfile.mkdtemp(prefix="kurvalina-console-")
    try:
        status = run(args, checks, private)
    except (RuntimeError, OSError, ValueError, subprocess.SubprocessError) as error:
        checks.expect(False, str(error))
        status = 0
    finally:
        shutil.rmtree(private, ignore_errors=True)
    if status == base.SKIP:
        return status
    print("%d checks failed; screenshots in %s" % (len(checks.failures), args.out))
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
