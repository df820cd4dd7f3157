#!/usr/bin/env bash
# Runs the cross-built Windows program under Wine in a fresh prefix and checks it against what the
# same sources do here:
#  - without a console (no standard stream on a terminal) it ends at once with status 255 (-1);
#  - under a pseudo-terminal, with standard output sent to a file, the file holds exactly the text
#    the Linux build prints, with "\n" turned into "\r\n", plus what the command interpreter's
#    "cls" and "pause" write there; the run waits for a key, and one key ends it with status 0;
#  - the SetPixel calls, logged by Wine's relay trace, match the drawing routines (their number,
#    and the pixels of every colour).
#
# Usage: RunUnderWine.sh <kurvalina.exe> <Linux kurvalina> <kurvalina_setpixel_check>
# Exit status 0 when all checks pass, 1 when one fails, 77 (skipped) when Wine or the cross
# compiler is not installed.
set -uo pipefail

windows_exe=$1
linux_exe=$2
trace_check=$3

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
    echo "SKIP: Wine is not installed"
    exit 77
fi
if [[ ! -f $windows_exe ]]; then
    if ! command -v x86_64-w64-mingw32-g++-win32 >/dev/null &&
        ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
        echo "SKIP: no MinGW-w64 cross compiler, so no Windows build"
        exit 77
    fi
    echo "FAIL: $windows_exe was not built"
    exit 1
fi

# Bounds, in seconds, for everything that waits.
readonly run_limit=120
readonly prompt_limit=60

source "$(dirname "$0")/WinePrefix.sh"
new_work wine

# run_with_key NAME COMMAND [PROMPT]
# Runs COMMAND (a shell command line that sends its standard output to $work/NAME.out) under a
# pseudo-terminal. With a PROMPT: once NAME.out matches that glob, checks that the command is still
# waiting, and sends one carriage return. Then waits for its end and sets run_status to its exit
# status.
run_with_key() {
    local name=$1 command=$2 prompt=${3:-}
    local keys=$work/$name.keys out=$work/$name.out text
    mkfifo "$keys" || return 1
    # Read-write, so the open does not wait for the reader and "script" sees no end of input.
    exec {key_fd}<>"$keys"
    : >"$out"
    timeout -k 5 "$run_limit" script -q -e -c "$command" /dev/null <"$keys" \
        >"$work/$name.pty" 2>&1 &
    local pid=$!
    pids+=("$pid")
    if [[ -n $prompt ]]; then
        local deadline=$((SECONDS + prompt_limit)) prompted=0
        while ((SECONDS < deadline)) && kill -0 "$pid" 2>/dev/null; do
            text=$(<"$out")
            # shellcheck disable=SC2053 # PROMPT is a glob
            if [[ $text == $prompt ]]; then
                prompted=1
                break
            fi
            sleep 0.1
        done
        if ((prompted)); then
            # Still running a moment after the prompt: it is waiting for the key.
            sleep 0.5
            kill -0 "$pid" 2>/dev/null || fail "$name: ended without waiting for a key"
        else
            fail "$name: no key prompt within ${prompt_limit} s"
        fi
        printf '\r' >&"$key_fd"
    fi
    wait "$pid"
    run_status=$?
    exec {key_fd}>&-
}

new_wine_prefix
if ! timeout -k 5 "$run_limit" wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude \
    /t REG_SZ /d gdi32.SetPixel /f </dev/null >"$work/reg.log" 2>&1; then
    cat "$work/reg.log"
    fail "limiting the relay trace to gdi32.SetPixel"
    exit 1
fi
echo "   ready after $(elapsed)"

echo "== without a console"
timeout -k 5 "$run_limit" wine "$windows_exe" </dev/null >"$work/detached.out" 2>"$work/detached.err"
status=$?
[[ $status == 255 ]] || fail "without a console the exit status is $status, not 255"
[[ -s $work/detached.out ]] && fail "without a console it printed $(wc -c <"$work/detached.out") bytes"

echo "== what the command interpreter writes to a redirected standard output"
run_with_key cls "wine cmd /c cls > $(printf %q "$work/cls.out")"
[[ $run_status == 0 ]] || fail "cmd /c cls: exit status $run_status"
run_with_key pause "wine cmd /c pause > $(printf %q "$work/pause.out")" '?*'
[[ $run_status == 0 ]] || fail "cmd /c pause: exit status $run_status"
echo "   cls: $(wc -c <"$work/cls.out") bytes, pause: $(wc -c <"$work/pause.out") bytes"

echo "== the Linux build's text"
# Its output ends with the bell, then its own key prompt: the run's text is everything up to the
# last bell.
run_with_key linux "$(printf %q "$linux_exe") > $(printf %q "$work/linux.out") 2> /dev/null" \
    "*"$'\a'"?*"
[[ $run_status == 0 ]] || fail "the Linux build: exit status $run_status"
bell=$(LC_ALL=C grep -a -b -o $'\a' "$work/linux.out" | tail -n 1 | cut -d: -f1)
if [[ -z $bell ]]; then
    fail "the Linux build printed no bell"
    bell=-1
fi
{
    cat "$work/cls.out"
    head -c $((bell + 1)) "$work/linux.out" | sed -z 's/\n/\r\n/g'
    cat "$work/pause.out"
} >"$work/expected.out"

echo "== the Windows build under a pseudo-terminal, SetPixel traced"
traced_run="WINEDEBUG=-all,+relay wine $(printf %q "$windows_exe")"
traced_run+=" > $(printf %q "$work/windows.out") 2> $(printf %q "$work/windows.trace")"
run_with_key windows "$traced_run" "*"$'\a'"?*"
[[ $run_status == 0 ]] || fail "the Windows build: exit status $run_status after one key"
if cmp -s "$work/expected.out" "$work/windows.out"; then
    echo "   standard output: $(wc -c <"$work/windows.out") bytes as expected"
else
    fail "standard output differs:" \
        "$(wc -c <"$work/windows.out") bytes, $(wc -c <"$work/expected.out") expected"
    first=$(cmp "$work/expected.out" "$work/windows.out" 2>&1 | head -n 1)
    echo "   $first"
    offset=$(sed -n 's/.* byte \([0-9]*\),.*/\1/p' <<<"$first")
    if [[ -n $offset ]]; then
        from=$((offset > 40 ? offset - 40 : 0))
        echo "   expected from byte $from:"
        tail -c +"$((from + 1))" "$work/expected.out" | head -c 120 | od -c | head -n 8
        echo "   printed from byte $from:"
        tail -c +"$((from + 1))" "$work/windows.out" | head -c 120 | od -c | head -n 8
    fi
fi
"$trace_check" "$work/windows.trace" || fail "the SetPixel trace differs from the drawing"

echo "== done after $(elapsed), $failures failed"
((failures == 0))
