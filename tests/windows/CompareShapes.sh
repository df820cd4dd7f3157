#!/usr/bin/env bash
# Draws the shape cases (tests/shapes/ShapeCases.cpp) with GDI itself: the cases cross-built for
# Windows with MinGW-w64 and run under Wine in a fresh prefix. Then compares their pixels with
# the same cases drawn by the console window here.
#
# Usage: CompareShapes.sh <tests dir> <build dir> <kurvalina_shape_compare>
# Exit status 0 when the pictures match, 1 when one differs, 77 (skipped) when Wine or the cross
# compiler is not installed.
set -uo pipefail

tests=$1
build_dir=$2
compare=$3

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
echo "== done after $(elapsed), $failures failed"
((failures == 0))
