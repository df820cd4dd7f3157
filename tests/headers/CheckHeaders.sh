#!/usr/bin/env bash
# The public headers compile as C++11, 14, 17 and 20 with every warning an error, in either order
# with the standard headers, and define no macro but the names they stand in for and their guards.
#
# Usage: CheckHeaders.sh <C++ compiler> <include dir> <this folder>
set -uo pipefail

cxx=$1
include=$2
here=$3

# The Win32 and runtime names, clear(), the include guards.
allowed="CLR_INVALID FALSE GetBValue GetGValue GetRValue KURVALINA_CONSOLE_WINDOW_H MY_CODE_TOOL_H
RGB TRUE clear system PS_SOLID PS_NULL WHITE_BRUSH LTGRAY_BRUSH GRAY_BRUSH DKGRAY_BRUSH BLACK_BRUSH
NULL_BRUSH HOLLOW_BRUSH WHITE_PEN BLACK_PEN NULL_PEN DC_BRUSH DC_PEN SRCCOPY"

macros() { # the names of the macros defined by the lines on standard input, sorted
    "$cxx" -std="$1" "${@:2}" -dM -E -x c++ - | awk '{ sub(/\(.*/, "", $2); print $2 }' | sort -u
}

status=0
for standard in c++11 c++14 c++17 c++20; do
    for unit in HeadersFirst HeadersLast; do
        if ! "$cxx" -std="$standard" -Wall -Wextra -pedantic -Werror -fsyntax-only -I"$include" \
            "$here/$unit.cpp"; then
            echo "FAIL: $unit.cpp as $standard"
            status=1
        fi
    done
    # Against the standard headers the public ones include themselves.
    extra=$(comm -13 <(printf '#include <cstddef>\n#include <cstdint>\n#include <cstdio>\n#include <cstdlib>\n' | macros "$standard") \
        <(printf '#include <kurvalina/ConsoleWindow.h>\n#include <kurvalina/MyCodeTools.h>\n' |
            macros "$standard" -I"$include"))
    unexpected=$(comm -23 <(echo "$extra") <(tr ' ' '\n' <<<"$allowed" | sort -u))
    if [ -n "$unexpected" ]; then
        echo "FAIL: as $standard the headers define" $unexpected
        status=1
    fi
done
[ $status -eq 0 ] && echo "the public headers compile alone and define only their names"
exit $status
