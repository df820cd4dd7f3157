#!/usr/bin/env bash
# Makes the small system tests/e2e/LinuxConsoleRun.py boots in QEMU to run kurvalina on the Linux
# text console: Debian's own kernel (the running release's linux-image-amd64, downloaded once and
# kept in DIR, never installed) and an initramfs of our own with busybox, kbd's setfont, the
# console fonts, the program with its shared libraries and LinuxConsoleInit.sh as /init.
#
#   LinuxConsoleSystem.sh PROGRAM DIR     writes DIR/vmlinuz and DIR/initrd.img
#
# Exit status 77 where a tool or package it needs is missing, or the kernel cannot be had.
set -euo pipefail

program=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)
skip() {
    echo "LinuxConsoleSystem: $*: skipped" >&2
    exit 77
}

busybox=/bin/busybox
font=/usr/share/consolefonts/Lat15-Fixed16.psf.gz
setfont=$(command -v setfont || true)
if [ ! -x "$busybox" ] || ! "$busybox" --list | grep -x ash >/dev/null; then
    skip "no busybox (package busybox-static)"
fi
# A dynamically linked busybox would need its libraries too: only the static one is taken.
if ldd "$busybox" >/dev/null 2>&1; then
    skip "$busybox is not statically linked (package busybox-static)"
fi
[ -n "$setfont" ] || skip "no setfont (package kbd)"
[ -f "$font" ] || skip "no $font (package console-setup-linux)"
for tool in cpio apt-get apt-cache dpkg-deb gzip ldd; do
    command -v "$tool" >/dev/null || skip "no $tool"
done
mkdir -p "$dir"

# The kernel package the release's linux-image-amd64 stands for, e.g. linux-image-6.1.0-44-amd64.
kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -n 1)
[ -n "$kernel_package" ] || skip "apt knows no linux-image-amd64 (apt-get update first)"
kernel="$dir/vmlinuz-${kernel_package#linux-image-}"
if [ ! -f "$kernel" ]; then
    download=$(mktemp -d "$dir/download.XXXXXX")
    trap 'rm -rf "$download"' EXIT
    # apt downloads as its own user where that user may write.
    chown _apt "$download" 2>/dev/null || true
    # Only the kernel image is taken from the package: its modules are not needed, as fbcon,
    # the boot framebuffer and the serial port are built in.
    (cd "$download" && apt-get download -q "$kernel_package" >&2) ||
        skip "$kernel_package could not be downloaded"
    dpkg-deb --fsys-tarfile "$download"/*.deb | tar -x -C "$download" --wildcards './boot/vmlinuz-*'
    mv "$download"/boot/vmlinuz-* "$kernel"
fi
ln -sf "$(basename "$kernel")" "$dir/vmlinuz"

root=$(mktemp -d "$dir/root.XXXXXX")
trap 'rm -rf "$root" ${download:+"$download"}' EXIT
mkdir -p "$root"/{bin,dev,proc,sys,tmp,usr/share/consolefonts}
cp "$busybox" "$root/bin/busybox"
cp "$here/LinuxConsoleInit.sh" "$root/init"
chmod 755 "$root/init"
cp "$program" "$root/bin/kurvalina"
cp "$setfont" "$root/bin/setfont"
gzip -dc "$font" > "$root/usr/share/consolefonts/Lat15-Fixed16.psf"
# Each shared library where the dynamic loader looks for it, the loader itself included.
for binary in "$program" "$setfont"; do
    ldd "$binary" | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) .*/\1/p' |
        while read -r library; do
            mkdir -p "$root$(dirname "$library")"
            cp -L "$library" "$root$library"
        done
done
(cd "$root" && find . | LC_ALL=C sort | cpio --quiet -o -H newc -R 0:0) | gzip -1 > "$dir/initrd.img"
