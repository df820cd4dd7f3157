#!/usr/bin/env bash
# Runs the cross-built Windows program in a pseudo console under Wine, as Windows Terminal hosts
# it: the console window exists but is never shown, so the picture has to leave through the
# console's VT output. PseudoConsoleHost (built here with MinGW-w64) records that output, answers
# the program's queries as Windows Terminal does (wt), never (none) or without the answers' ESC
# (no-esc), sends one key after the prompt and records the console's modes and code pages before
# and after the run. Checked for each run:
#  - the premise: the console has a window and it is not visible;
#  - one key ends the run with status 0, and a run whose queries go unanswered ends no later than
#    a few seconds after one that is answered (the program waits half a second for answers);
#  - the picture reached the output: sixel (a DCS sixel introducer, raster attributes, colour
#    registers and sixel data) where DA1 lists 4, braille cells in UTF-8 where nothing answers;
#  - the console's input and output modes and code pages are as they were before the run;
#  - neither the key nor an answer is left in the console's input or shown as text;
#  - resized while it draws and again at the prompt, the program paints the whole window again
#    at each new size: black, its text back, the picture fitted to the size (judged by
#    ResizeRepaintCheck). Wine has no ResizePseudoConsole: the host resizes the console from
#    inside it, which the program sees as it sees a resized pseudo console.
# Wine's pseudo console stores the output as screen characters and renders it again: it adds
# CR LF every 120 columns (inside a sixel too), hides and shows the cursor around every write and
# erases line ends. Those are taken out before the output is searched.
#
# Usage: RunInPseudoConsole.sh <kurvalina.exe> <PseudoConsoleHost.cpp> <resize repaint check>
# Exit status 0 when all checks pass, 1 when one fails, 77 (skipped) when Wine or the cross
# compiler is not installed.
set -uo pipefail

windows_exe=$1
host_source=$2
repaint_check=$3

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
    echo "SKIP: Wine is not installed"
    exit 77
fi
cross=$(command -v x86_64-w64-mingw32-g++-win32 || command -v x86_64-w64-mingw32-g++) || {
    echo "SKIP: no MinGW-w64 cross compiler"
    exit 77
}
if [[ ! -f $windows_exe ]]; then
    echo "FAIL: $windows_exe was not built"
    exit 1
fi

# Bounds, in seconds, for everything that waits.
# The host kills the program after this; wine itself gets a little more.
readonly run_limit=300
# How much longer than an answered run a run without answers may take.
readonly unanswered_extra=5
# How long the program may wait for answers that never come (it gives up after half a second).
readonly unanswered_wait_ms=3000

source "$(dirname "$0")/WinePrefix.sh"
new_work pcon

echo "== the pseudo console host"
host=$work/PseudoConsoleHost.exe
if ! timeout -k 5 300 "$cross" -std=c++20 -Wall -Wextra -Werror -O2 -static -o "$host" \
    "$host_source"; then
    fail "building the pseudo console host"
    exit 1
fi

new_wine_prefix
echo "   ready after $(elapsed)"

# The Windows path of a file here (Wine maps the root to drive Z:).
windows_path() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}

# The value of KEY in the report of run NAME.
value() {
    sed -n "s/^$2=//p" "$work/$1.report" | tr -d '\r' | head -n 1
}

# The output of run NAME without what Wine's re-rendering adds.
plain_output() {
    perl -0777 -pe 's/\e\[\?25[hl]//g; s/\e\[K//g; s/\r\n//g' "$work/$1.out"
}

# run NAME ANSWER KEY [HOST OPTIONS...]
run() {
    local name=$1 answer=$2 key=$3
    shift 3
    echo "== answers: $answer, key: $key${*:+, $*}"
    timeout -k 5 $((run_limit + 60)) wine "$host" --out "$(windows_path "$work/$name.out")" \
        --report "$(windows_path "$work/$name.report")" \
        --trace "$(windows_path "$work/$name.trace")" --answer "$answer" --key "$key" --state \
        --timeout "$run_limit" "$@" -- "$(windows_path "$windows_exe")" </dev/null \
        >"$work/$name.log" 2>&1 &
    # In the background, so that a signal ends the wait (and the run, in cleanup) at once.
    local pid=$!
    pids+=("$pid")
    wait "$pid"
    local status=$?
    sed 's/^/   /' "$work/$name.log"
    if [[ ! -s $work/$name.report ]]; then
        fail "$name: the host wrote no report (status $status)"
        return
    fi
    [[ $(value "$name" before_window) == 1 && $(value "$name" before_window_visible) == 0 ]] ||
        fail "$name: the console window is not there and hidden, as in Windows Terminal"
    [[ $(value "$name" timed_out) == 0 ]] || fail "$name: still running after $run_limit s"
    [[ $(value "$name" prompted) == 1 ]] || fail "$name: no key prompt in the output"
    [[ $(value "$name" waited_for_key) == 1 ]] || fail "$name: did not wait for a key"
    [[ $(value "$name" exit_code) == 0 ]] ||
        fail "$name: exit status $(value "$name" exit_code) after one key"
    [[ $status == 0 ]] || fail "$name: the host ended with status $status"
    [[ $(value "$name" state_recorded) == 1 ]] || fail "$name: console state not recorded"
    local field
    for field in input_mode output_mode input_cp output_cp; do
        [[ $(value "$name" "after_$field") == "$(value "$name" "before_$field")" ]] ||
            fail "$name: console ${field//_/ } $(value "$name" "before_$field") before," \
                "$(value "$name" "after_$field") after"
    done
    [[ $(value "$name" after_pending_presses) == 0 ]] ||
        fail "$name: left in the console's input: $(value "$name" after_pending_presses)" \
            "key presses (characters, hexadecimal: $(value "$name" after_pending_keys))"
    echo "   $(value "$name" seconds) s, prompt after $(value "$name" prompt_after) s," \
        "$(value "$name" bytes) bytes; queries: DA1 $(value "$name" da1_queries)," \
        "16t $(value "$name" cell_size_queries), 14t $(value "$name" area_size_queries)," \
        "kitty $(value "$name" kitty_queries)"

    plain_output "$name" >"$work/$name.plain"
    # Answers and keys must not show up as text (the ESC-less answers are text to a console).
    if grep -a -q -e '?61;4;6;7;14;21' -e '6;20;10t' -e '4;1000;1200t' "$work/$name.plain"; then
        fail "$name: an answer shows as text in the output"
    fi
    if [[ $key == x ]] &&
        perl -0777 -ne 'exit(/Press any key to continue[^\e]*?x/ ? 0 : 1)' "$work/$name.plain"; then
        fail "$name: the key shows as text after the prompt"
    fi
}

# The picture in run NAME as sixel: introducer, raster attributes, colour registers and data.
check_sixel() {
    local name=$1
    local sixels
    sixels=$(perl -0777 -ne '$n = () = /\eP[0-9;]*q"1;1;\d+;\d+[^\e]*?#\d+;2;\d+;\d+;\d+[^\e]*?[?-~]{3}[^\e]*\e\\/g;
        print $n' "$work/$name.plain")
    if ((sixels == 0)); then
        fail "$name: no sixel picture in the output"
    else
        echo "   $sixels sixel frames"
    fi
    (($(value "$name" da1_queries) + 0 >= 1)) || fail "$name: the program sent no DA1 query"
}

# The picture in run NAME as braille cells in UTF-8 (U+2800 to U+28FF).
check_braille() {
    local name=$1
    local cells
    cells=$(LC_ALL=C grep -a -o $'\xe2[\xa0-\xa3][\x80-\xbf]' "$work/$name.plain" | wc -l)
    # The two curves alone cross about 100 cells of the picture.
    if ((cells < 100)); then
        fail "$name: $cells braille cells in the output"
    else
        echo "   $cells braille cells"
    fi
}

# The whole window painted again after each resize of run NAME: while drawing (to 90 × 30) and at
# the prompt (to 70 × 25).
check_repaints() {
    local name=$1
    local drawing prompt key
    drawing=$(value "$name" resized_drawing_at)
    prompt=$(value "$name" resized_prompt_at)
    key=$(value "$name" key_sent_at)
    if ((drawing < 0 || prompt < 0)); then
        fail "$name: not resized (while drawing at $drawing, at the prompt at $prompt)"
        return
    fi
    [[ $(value "$name" resized_drawing_before_prompt) == 1 ]] ||
        fail "$name: the drawing was over before the resize meant for it"
    [[ $(value "$name" answered_resize) == 1 ]] ||
        fail "$name: no output after the resize at the prompt"
    grep -a 'resized to' "$work/$name.trace" | tr -d '\r' | sed 's/^/   /'
    echo "   while drawing:"
    "$repaint_check" "$work/$name.out" "$drawing" "$prompt" 90 30 drawing >/dev/null ||
        fail "$name: the window resized while drawing is not painted whole again"
    echo "   at the prompt:"
    "$repaint_check" "$work/$name.out" "$prompt" "$key" 70 25 prompt >/dev/null ||
        fail "$name: the window resized at the prompt is not painted whole again"
}

run wt wt cr
check_sixel wt
run resized wt cr --resize-drawing 90x30 --resize-prompt 70x25
check_repaints resized
run none none cr
check_braille none
run no_esc no-esc x
check_sixel no_esc

# The wait for answers that never come: from each query in the output to the next output.
for name in none no_esc; do
    [[ -s $work/$name.trace ]] || continue
    wait_ms=$(tr -d '\r' <"$work/$name.trace" | awk '
        $2 == "query" && since == "" { since = $1 }
        $2 == "read" && since != "" { if ($1 - since > most) most = $1 - since; since = "" }
        END { printf "%d", most * 1000 }')
    echo "   $name: at most $wait_ms ms from a query to the next output"
    ((wait_ms <= unanswered_wait_ms)) ||
        fail "$name: $wait_ms ms from a query to the next output"
done
if [[ -s $work/wt.report && -s $work/none.report ]]; then
    # Whole seconds are enough: Wine renders every character the program writes again, so a run
    # takes minutes, and its length varies with the machine's load.
    answered=$(value wt seconds)
    unanswered=$(value none seconds)
    if ((${unanswered%.*} > ${answered%.*} * 5 / 4 + unanswered_extra)); then
        fail "unanswered queries cost $unanswered s against $answered s answered"
    fi
fi

echo "== done after $(elapsed), $failures failed"
((failures == 0))
