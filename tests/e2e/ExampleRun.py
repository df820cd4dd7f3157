#!/usr/bin/env python3
"""Runs the Mandelbrot example, a program built on the console library as any other would be, in
xterm with sixel graphics on a virtual X display, and judges what a person sees: at the prompt and
after the key, the 700 x 700 picture at the text area's corner equal to the tests' own picture of
it pixel for pixel outside the text, black everywhere else, and the exit status 0.

Sixel gives a colour in percent of each primary, so xterm shows a drawn colour up to 2 off in each
primary: that much is allowed, no more.

Exit status: 0 all checks passed, 1 a check failed, 77 a tool the run needs is not installed.
"""

import argparse
import os
import subprocess
import sys
import time

import RealTerminalRun as rt

PROMPT = "Press any key to continue . . ."
SIDE = 700
TOLERANCE = 2  # sixel's percent, back in 8-bit steps


class FractalXterm(rt.XtermRun):
    # 122 x 57 cells of 6 x 13 pixels: the client area above the last row holds 700 x 700.
    options = rt.XtermRun.options + ["-geometry", "122x57"]


def text_cells(lines):
    """The cells the text on screen holds, with the prompts' own blanks and the cell after them,
    where the cursor waits (a text dump leaves blanks at the end of a line off)."""
    covered = {(row, col) for row, line in enumerate(lines) for col in range(len(line))}
    for row, line in enumerate(lines):
        for prompt in (PROMPT, rt.SHELL_PROMPT):
            if line.rstrip(" ").endswith(prompt.rstrip(" ")):
                end = line.rindex(prompt.rstrip(" ")) + len(prompt)
                covered |= {(row, col) for col in range(end + 1)}
    return covered


def picture_wrong(shot, origin, expected, cell, covered):
    """Pixels of the picture, outside the text cells, more than TOLERANCE off in a primary."""
    screen_width, screen_height, screen = shot
    width, height, picture = expected
    ox, oy = origin
    if ox < 0 or oy < 0 or ox + width > screen_width or oy + height > screen_height:
        return [(0, 0, None, None)]
    wrong = []
    for y in range(height):
        row = y // cell[1]
        for x in range(width):
            if (row, x // cell[0]) in covered:
                continue
            s = 3 * ((oy + y) * screen_width + ox + x)
            p = 3 * (y * width + x)
            if any(abs(screen[s + i] - picture[p + i]) > TOLERANCE for i in range(3)):
                wrong.append((x, y, rt.pixel(shot, ox + x, oy + y), rt.pixel(expected, x, y)))
    return wrong


def judge(terminal, checks, expected, when):
    lines = terminal.screen_text() or []
    shot = rt.screenshot(terminal.env, os.path.join(terminal.out, "%s.ppm" % when))
    if not checks.expect(shot is not None, "%s: a screenshot" % when):
        return
    covered = text_cells(lines)
    wrong = picture_wrong(shot, terminal.origin(), expected, terminal.cell, covered)
    checks.expect(not wrong, "%s: the Mandelbrot as the tests draw it: %s" %
                  (when, rt.describe_wrong(wrong)))
    # Every whole cell of the text area past the picture, and not text, is black.
    area = terminal.text_area()
    columns, rows = area[2] // terminal.cell[0], area[3] // terminal.cell[1]
    past = {(r, c) for r in range(rows) for c in range(columns)
            if (c * terminal.cell[0] >= SIDE or r * terminal.cell[1] >= SIDE) and
            (r, c) not in covered}
    off_black = rt.cells_off_black(shot, terminal.origin(), terminal.cell, past)
    checks.expect(not off_black, "%s: the text area past the picture is black: %d cells are not" %
                  (when, len(off_black)))
    terminal.save_window(os.path.join(terminal.out, "fractal-%s.png" % when))


def run(args, checks, processes, private):
    out = rt.fresh_out(args)
    env = rt.clean_environment()
    env["DISPLAY"] = rt.start_xvfb(processes, 1280, 1024)
    rt.tool(env, "xdotool", "mousemove", "1279", "1023")
    expected_path = os.path.join(out, "expected.ppm")
    subprocess.run([args.expected_picture, expected_path], check=True, timeout=rt.TOOL_TIMEOUT)
    expected = rt.read_ppm(expected_path)

    processes.expect_pid_file(os.path.join(out, "shell.pid"), "sh")
    processes.expect_pid_file(os.path.join(out, "program.pid"),
                              os.path.basename(args.program)[:15])
    terminal = FractalXterm(checks, processes, out, private, env)
    terminal.start(["sh", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                       "RunInTerminal.sh"),
                    os.path.abspath(args.program), rt.TITLE_BEFORE, rt.SHELL_PROMPT])
    if not rt.wait_for(lambda: terminal.title() == rt.TITLE_BEFORE, rt.START_TIMEOUT):
        raise RuntimeError("the terminal never showed the shell's title")
    terminal.measure_cell()
    with open(os.path.join(out, "go"), "w"):
        pass

    started = time.monotonic()
    shown = rt.wait_for(lambda: any(PROMPT in line for line in terminal.screen_text() or []),
                        rt.DRAW_TIMEOUT, interval=0.5)
    if not checks.expect(shown, "the prompt within %gs" % rt.DRAW_TIMEOUT):
        return
    checks.note("the prompt %.1fs after the start" % (time.monotonic() - started))
    judge(terminal, checks, expected, "prompt")

    terminal.focus()
    terminal.key("x")
    status = rt.wait_for(lambda: rt.read_text(os.path.join(out, "status")).strip(),
                         rt.STEP_TIMEOUT)
    checks.expect(status == "0", "the example ends with status 0 after one key: %r" % status)
    if not rt.wait_for(lambda: any(line.startswith(rt.SHELL_PROMPT.strip())
                                   for line in terminal.screen_text() or []), rt.STEP_TIMEOUT):
        checks.expect(False, "the shell's prompt after the example")
        return
    judge(terminal, checks, expected, "after-key")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built Mandelbrot example")
    parser.add_argument("--expected-picture", required=True,
                        help="the tests' own picture of it, as kurvalina_expected_fractal")
    parser.add_argument("--out", required=True, help="folder for screenshots and dumps")
    args = parser.parse_args()
    reason = FractalXterm.unavailable(args)
    if reason:
        print("skipped: " + reason)
        return rt.SKIP
    return rt.run_checked("fractal", args.out, "kurvalina-example-",
                          lambda checks, processes, private:
                          run(args, checks, processes, private))


if __name__ == "__main__":
    sys.exit(main())
