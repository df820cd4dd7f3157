#!/bin/busybox sh
# shellcheck shell=dash
# /init of the small system tests/e2e/LinuxConsoleSystem.sh makes: sets up the text console,
# runs kurvalina on tty1 through a shell as a login would, and tells the driver on the serial port
# (tests/e2e/LinuxConsoleRun.py) what happens, one line each:
#   font-begin, the console's font (as setfont saves it) in base64, font-end
#   size ROWS COLUMNS      the console's size in cells
#   prompt                 the program has waited for a key for a while
#   exit STATUS            the program has ended; then the driver's "go" lets the shell go on
#   done                   the shell's next output, seq 5, is on the screen; the system
#                          powers off at the driver's next line, once it has its screenshots
# The kernel's command line chooses the font: kurvalina.font=lat15 loads console-setup's
# Lat15-Fixed16, otherwise the kernel's own 8x16 stays.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
exec </dev/console >/dev/console 2>&1

# The serial port stays open on descriptor 3 for the whole run, the shell's included: a line
# read from it waits for the driver's, whatever the line's carrier does between opens.
exec 3<>/dev/ttyS0
stty -F /dev/ttyS0 clocal -echo -onlcr
say() {
    echo "$*" >&3
}
finish() {
    sync
    poweroff -f
}

# Nothing but the run on the screen: no kernel messages, no blinking cursor (a screenshot would
# catch it on or off by chance), no blanking.
dmesg -n 1
echo 0 > /sys/class/graphics/fbcon/cursor_blink
tty=/dev/tty1
case " $(cat /proc/cmdline) " in
*" kurvalina.font=lat15 "*)
    setfont -C "$tty" /usr/share/consolefonts/Lat15-Fixed16.psf || say "setfont failed"
    ;;
esac
setfont -C "$tty" -O /tmp/font.psf || say "saving the font failed"
say font-begin
base64 /tmp/font.psf >&3
say font-end
say "size $(stty -F "$tty" size)"
printf '\033[H\033[2J' > "$tty"

# The shell owns tty1 as its controlling terminal, as a login shell on the console would.
setsid -c sh -c '
    kurvalina 3>&-
    echo "exit $?" >&3
    read -r _ <&3
    seq 5
    echo done >&3
' <>"$tty" >&0 2>&0 &
session=$!

# The program waits at its prompt once it has sat in read or poll (system calls 0 and 7) for two
# seconds on end; it has no other long waits.
pid=""
quiet=0
while kill -0 "$session" 2>/dev/null; do
    [ -n "$pid" ] || pid=$(pidof kurvalina)
    if [ -n "$pid" ] && [ "$quiet" -lt 8 ]; then
        case "$(cat /proc/"$pid"/syscall 2>/dev/null)" in
        "0 "* | "7 "*) quiet=$((quiet + 1)) ;;
        *) quiet=0 ;;
        esac
        [ "$quiet" -lt 8 ] || say prompt
    fi
    sleep 0.25
done
read -r _ <&3
finish
