#!/usr/bin/env python3
"""kurvalina in an xterm that stops reading while the program draws (a frozen emulator: its
buffer fills and the program waits to write), killed meanwhile. Once xterm reads again, what a
person sees is the terminal given back: the title from before the run, and the cursor after the
shell's prompt.

Exit status: 0 all checks passed, 1 a check failed, 77 a tool the run needs is not installed.
"""

import argparse
import os
import shutil
import signal
import sys
import time

import RealTerminalRun as base

# How long the program waits for the stopped xterm before it is killed.
FROZEN_SECONDS = 0.5
WRITE_SYSCALL = {"x86_64": 1, "aarch64": 64}.get(os.uname().machine)


def waits_to_write(pid):
    """Whether the process is blocked in write(2)."""
    fields = base.read_text("/proc/%d/syscall" % pid).split()
    return bool(fields) and fields[0] == str(WRITE_SYSCALL)


def run(args, checks, processes, private):
    out = base.fresh_out(args)

    env = base.clean_environment()
    env["DISPLAY"] = base.start_xvfb(processes, 1280, 1024)
    status_path = os.path.join(out, "status")
    program_pid_path = os.path.join(out, "program.pid")
    processes.expect_pid_file(os.path.join(out, "shell.pid"), "sh")
    processes.expect_pid_file(program_pid_path, os.path.basename(args.program)[:15])
    terminal = base.XtermRun(checks, processes, out, private, env)
    terminal.start(["sh", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                       "RunInTerminal.sh"),
                    os.path.abspath(args.program), base.TITLE_BEFORE, base.SHELL_PROMPT])
    if not base.wait_for(lambda: terminal.title() == base.TITLE_BEFORE, base.START_TIMEOUT):
        raise RuntimeError("xterm never showed the shell's title, it shows %r" %
                           terminal.title())
    terminal.measure_cell()

    # xterm stops reading before the program starts: its queries go unanswered, and its text
    # and pictures fill the terminal's buffer until it waits to write.
    xterm = processes.started[-1][1].pid
    os.kill(xterm, signal.SIGSTOP)
    try:
        with open(os.path.join(out, "go"), "w"):
            pass
        program = base.wait_for(lambda: base.read_pid(program_pid_path), base.STEP_TIMEOUT)
        if not program:
            raise RuntimeError("the program never started")
        checks.expect(base.wait_for(lambda: waits_to_write(program), base.STEP_TIMEOUT),
                      "xterm-frozen: the program does not wait for the stopped terminal")
        time.sleep(FROZEN_SECONDS)
        os.kill(program, signal.SIGTERM)
        status = base.wait_for(lambda: base.read_text(status_path).strip(), base.STEP_TIMEOUT)
        checks.expect(status == str(128 + signal.SIGTERM),
                      "xterm-frozen: SIGTERM ended the program, status %r" % status)
    finally:
        os.kill(xterm, signal.SIGCONT)

    # The queries' answers come now, too late for the program: the shell reads them as commands
    # it does not know, which changes nothing here.
    checks.expect(base.wait_for(lambda: terminal.title() == base.TITLE_BEFORE, base.STEP_TIMEOUT),
                  "xterm-frozen: the title is back to %r, it is %r" %
                  (base.TITLE_BEFORE, terminal.title()))
    base.wait_for(lambda: base.SHELL_PROMPT.strip() in "".join(terminal.screen_text() or []),
                  base.STEP_TIMEOUT, interval=0.3)
    terminal.focus()
    # The answers sit on the shell's command line: they go first, as a line of their own.
    terminal.key("Return")
    # A cleared screen puts the shell prompt on row 1 with the cursor right after it.
    terminal.type("printf '\\033[H\\033[2J'")

    def cursor_after_prompt():
        terminal.focus()  # an unfocused xterm shows its cursor as an outline only
        shot = base.screenshot(env, os.path.join(out, "after.ppm"))
        return shot and base.cursor_shown(shot, terminal.origin(), terminal.cell, 0,
                                          len(base.SHELL_PROMPT))

    checks.expect(base.wait_for(cursor_after_prompt, base.STEP_TIMEOUT, interval=0.3),
                  "xterm-frozen: the cursor shows again after the run")
    terminal.save_window(os.path.join(out, "xterm-frozen.png"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built kurvalina")
    parser.add_argument("--out", required=True, help="folder for screenshots and dumps")
    args = parser.parse_args()
    missing = [t for t in base.XtermRun.tools if shutil.which(t) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return base.SKIP
    return base.run_checked("xterm-frozen", args.out, "kurvalina-e2e-",
                            lambda checks, processes, private: run(args, checks, processes,
                                                                   private))


if __name__ == "__main__":
    sys.exit(main())
