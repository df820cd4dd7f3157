#!/usr/bin/env bash
# Draws the shape cases (tests/shapes/ShapeCases.cpp) with GDI itself: the cases cross-built for
# Windows with MinGW-w64 and run under Wine in a fresh prefix. Then compares their pixels with
# the same cases drawn by the console window here, and with the same cases drawn through the
# Windows build's console window in a pseudo console (PseudoConsoleHost), where the window's
# context is the surface the terminal shows: straight on it, and copied onto it with BitBlt.
#
# Usage: CompareShapes.sh <tests dir> <build dir> <kurvalina_shape_compare> <Windows build dir>
# Exit status 0 when the pictures match, 1 when one differs, 77 (skipped) when Wine or the cross
# compiler is not installed.
set -uo pipefail

tests=$1
build_dir=$2
compare=$3
windows_build=$4

if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
    echo "SKIP: Wine is not installed"
    exit 77
fi
cxx=$(command -v x86_64-w64-mingw32-g++-win32 || command -v x86_64-w64-mingw32-g++) || {
    echo "SKIP: no MinGW-w64 cross compiler (g++-mingw-w64-x86-64-win32)"
    exit 77
}

readonly run_limit=120

mkdir -p "$build_dir"
exe=$build_dir/ShapeDump.exe
if ! timeout -k 5 300 "$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -I"$tests/shapes" \
    -o "$exe" "$tests/windows/ShapeDump.cpp" "$tests/shapes/ShapeCases.cpp" -lgdi32; then
    echo "FAIL: building ShapeDump.exe"
    exit 1
fi

source "$tests/windows/WinePrefix.sh"
new_work shapes
new_wine_prefix

echo "== the cases drawn by GDI"
if ! timeout -k 5 "$run_limit" wine "$exe" </dev/null >"$work/gdi.txt" 2>"$work/gdi.err"; then
    cat "$work/gdi.err"
    fail "ShapeDump.exe did not finish"
    exit 1
fi
cp "$work/gdi.txt" "$build_dir/gdi.txt" # kept for a look after the run

echo "== compared with the console window's drawing"
"$compare" "$work/gdi.txt" || fail "the pictures differ"

echo "== the same cases through the console window's calls, on GDI's contexts"
# Every call routed through the console library must reach GDI unchanged: the same pixels and
# the same answers, byte for byte.
through_exe=$build_dir/ShapeDumpThroughConsole.exe
vt_exe=$build_dir/ShapeVtDump.exe
host=$build_dir/PseudoConsoleHost.exe
console_libraries=("$windows_build/libkurvalina-console.a" "$windows_build/libkurvalina-tools.a")
if ! timeout -k 5 300 "$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -DSHAPES_THROUGH_CONSOLE \
    -I"$tests/../include" -I"$tests/shapes" -o "$through_exe" "$tests/windows/ShapeDump.cpp" \
    "$tests/shapes/ShapeCases.cpp" "${console_libraries[@]}" -lgdi32; then
    fail "building ShapeDump.exe against the Windows build"
    exit 1
fi
if ! timeout -k 5 "$run_limit" wine "$through_exe" </dev/null >"$work/through.txt" 2>"$work/through.err"; then
    cat "$work/through.err"
    fail "ShapeDumpThroughConsole.exe did not finish"
elif ! cmp -s "$work/gdi.txt" "$work/through.txt"; then
    fail "through the console window's calls GDI's contexts draw or answer otherwise:" \
        "$(diff "$work/gdi.txt" "$work/through.txt" | head -n 20)"
else
    echo "   the same $(grep -c '^case ' "$work/through.txt") cases, byte for byte"
fi

echo "== the cases on the console window's context in a pseudo console"
if ! timeout -k 5 300 "$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -DSHAPES_THROUGH_CONSOLE \
    -I"$tests/../include" -I"$tests/shapes" -o "$vt_exe" "$tests/windows/ShapeVtDump.cpp" \
    "$tests/shapes/ShapeCases.cpp" "${console_libraries[@]}" -lgdi32 ||
    ! timeout -k 5 300 "$cxx" -std=c++20 -O2 -static -o "$host" \
        "$tests/windows/PseudoConsoleHost.cpp"; then
    fail "building ShapeVtDump.exe against the Windows build, or the pseudo console host"
    exit 1
fi
# The Windows path of a file here (Wine maps the root to drive Z:).
windows_path() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}
timeout -k 5 $((run_limit + 30)) wine "$host" --out "$(windows_path "$work/vt.out")" \
    --report "$(windows_path "$work/vt.report")" --answer wt --timeout "$run_limit" -- \
    "$(windows_path "$vt_exe")" "$(windows_path "$work/window.txt")" </dev/null >"$work/vt.log" 2>&1
status=$?
sed 's/^/   /' "$work/vt.log"
tr -d '\r' <"$work/vt.report" 2>/dev/null | grep -q '^da1_queries=[1-9]' ||
    fail "the program did not take the pseudo console's way (no query reached the terminal)"
if [[ $status != 0 || ! -s $work/window.txt ]]; then
    fail "ShapeVtDump.exe in the pseudo console: status $status"
else
    cp "$work/window.txt" "$build_dir/window.txt"
    "$compare" "$work/gdi.txt" "$work/window.txt" || fail "the pictures on the window differ"
fi
echo "== done after $(elapsed), $failures failed"
((failures == 0))
