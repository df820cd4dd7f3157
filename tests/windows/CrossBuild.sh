#!/usr/bin/env bash
# Cross-builds the Windows program with the `windows` preset (MinGW-w64; warnings are errors
# there), in a build directory of its own, and checks that the program needs no DLL that Windows lacks.
#
# Usage: CrossBuild.sh <source dir> <build dir> <generator>
# Exit status 0 when built, 1 on a fault, 77 (skipped) when the cross compiler is not installed.
set -uo pipefail

source_dir=$1
build_dir=$2
generator=$3

if ! command -v x86_64-w64-mingw32-g++-win32 >/dev/null &&
    ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
    echo "SKIP: no MinGW-w64 cross compiler (g++-mingw-w64-x86-64-win32)"
    exit 77
fi

# A cache left by an earlier tree or toolchain must not hide a fault.
rm -rf "$build_dir"
if ! (cd "$source_dir" && timeout -k 5 300 cmake --preset windows -B "$build_dir" -G "$generator"); then
    echo "FAIL: configuring the Windows build"
    exit 1
fi
if ! timeout -k 5 600 cmake --build "$build_dir" -j2; then
    echo "FAIL: the Windows build"
    exit 1
fi

exe=$build_dir/kurvalina.exe
if ! x86_64-w64-mingw32-objdump -f "$exe" | grep -q 'file format pei-x86-64'; then
    echo "FAIL: $exe is not a 64-bit Windows program"
    exit 1
fi
# The C and C++ runtimes are linked in: what is left comes with every Windows.
status=0
while read -r dll; do
    case ${dll,,} in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | shell32.dll) ;;
    *)
        echo "FAIL: kurvalina.exe needs $dll"
        status=1
        ;;
    esac
done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[[ $status == 0 ]] && echo "built $exe"
exit $status
