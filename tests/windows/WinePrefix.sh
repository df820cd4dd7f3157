# Sourced by the Wine checks: a work folder with a fresh 64-bit Wine prefix of its own, no
# desktop, everything started by the check (ids in `pids`) and the Wine server ended and the
# folder removed on the way out, also on a failure or a signal; `fail` counts failures and
# `elapsed` tells the time since the start.
#   new_work NAME      makes the folder ($work) and points Wine at a prefix in it
#   new_wine_prefix    creates that prefix; exits 1 when it cannot

# Bounds, in seconds, for the prefix's creation.
readonly prefix_limit=300

pids=()
failures=0
started=$(date +%s%N)

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

elapsed() {
    local tenths=$((($(date +%s%N) - started) / 100000000))
    echo "$((tenths / 10)).$((tenths % 10)) s"
}

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill -- "$pid" 2>/dev/null
    done
    timeout -k 5 30 wineserver -k 2>/dev/null
    timeout -k 5 30 wineserver -w 2>/dev/null
    rm -rf "$work"
}

new_work() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/kurvalina-$1.XXXXXX") || exit 1
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
    # No windows on a desktop the caller may have: the same headless console as in CI.
    unset DISPLAY WAYLAND_DISPLAY
    trap cleanup EXIT
    trap 'exit 1' INT TERM HUP
}

new_wine_prefix() {
    echo "== fresh Wine prefix in $WINEPREFIX"
    # mscoree and mshtml off: the prefix is not to fetch .NET or HTML engines.
    if ! WINEDLLOVERRIDES="mscoree,mshtml=" timeout -k 5 "$prefix_limit" wine wineboot -i \
        </dev/null >"$work/wineboot.log" 2>&1; then
        cat "$work/wineboot.log"
        fail "creating the Wine prefix"
        exit 1
    fi
    timeout -k 5 "$prefix_limit" wineserver -w
}
