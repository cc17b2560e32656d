#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Debian packages as cpack makes them: hue3-gui holds the two programs with their resource files,
# menu entries and icons; hue3-headless holds the bridge, the command line, the simulated sensor, the
# service unit, the example configuration and the bridge's overview page, and depends on no GUI library (a gateway box without a
# display takes it). Every program has its man page in its package, and lintian finds no error.
#   package_test.sh BUILD_DIR WORK
set -uo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

(cd "$build" && cpack -G DEB -B "$work") >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -n 5 "$work/cpack.log")"
gui=$(ls "$work"/hue3-gui_*.deb 2>/dev/null)
headless=$(ls "$work"/hue3-headless_*.deb 2>/dev/null)
[ -f "$gui" ] && [ -f "$headless" ] || fail "cpack made $(ls "$work"/*.deb) instead of hue3-gui and hue3-headless"

# package path...: each path is in the package, none of the others' programs is.
holds() {
    local deb=$1
    shift
    dpkg-deb -c "$deb" | sed 's/.* \.\//\//' >"$work/list"
    for f in "$@"; do
        grep -Fxq "$f" "$work/list" || fail "$(basename "$deb") does not hold $f"
    done
}
holds "$gui" /usr/bin/Hue3-Voruv /usr/bin/Hue3CalibV60 "/usr/share/hue3/Hue3-Voruv V60.uir" \
    /usr/share/hue3/Hue3CalibV60.uir /usr/share/hue3/hue3logo.png /usr/share/applications/hue3-voruv.desktop \
    /usr/share/applications/hue3calibv60.desktop /usr/share/icons/hicolor/scalable/apps/hue3-voruv.svg \
    /usr/share/icons/hicolor/scalable/apps/hue3calibv60.svg /usr/share/man/man1/Hue3-Voruv.1.gz \
    /usr/share/man/man1/Hue3CalibV60.1.gz /usr/share/doc/hue3-gui/copyright /usr/share/doc/hue3-gui/changelog.gz
grep -q -e hue3-bridge -e hue3ctl -e hue3-sensor-sim "$work/list" && fail "hue3-gui holds a headless program"
holds "$headless" /usr/bin/hue3-bridge /usr/bin/hue3ctl /usr/bin/hue3-sensor-sim \
    /usr/lib/systemd/system/hue3-bridge@.service /usr/share/doc/hue3/hue3-bridge.example.ini \
    /usr/share/man/man1/hue3-bridge.1.gz /usr/share/man/man1/hue3ctl.1.gz /usr/share/man/man1/hue3-sensor-sim.1.gz \
    /usr/share/doc/hue3-headless/copyright /usr/share/doc/hue3-headless/changelog.gz \
    /usr/share/hue3/www/index.html /usr/share/hue3/www/overview.css /usr/share/hue3/www/overview.js
grep -q -e Hue3-Voruv -e Hue3CalibV60 -e /usr/share/applications -e /usr/share/icons "$work/list" &&
    fail "hue3-headless holds a part of the GUI programs"

depends=$(dpkg-deb -f "$headless" Depends)
[ -n "$depends" ] || fail "hue3-headless has no Depends (dpkg-shlibdeps did not run?)"
for lib in libqt6gui libqt6widgets libqt6opengl libqt6uitools libgl libx; do
    case "$depends" in *"$lib"*) fail "hue3-headless depends on $lib: $depends" ;; esac
done
case "$depends" in *libqt6core6*libqt6network6*) ;; *) fail "hue3-headless does not depend on QtCore and QtNetwork: $depends" ;; esac
case "$depends" in *libmicrohttpd12*) ;; *) fail "hue3-headless does not depend on libmicrohttpd: $depends" ;; esac
case "$depends" in *libqt6httpserver6* | *libqt6websockets6*) fail "hue3-headless depends on Qt's HTTP server (GPL-3 only): $depends" ;; esac
# The bridge's broker, Modbus and Sparkplug B payload libraries.
for lib in libmosquitto1 libmodbus5 libprotobuf-c1; do
    case "$depends" in *"$lib"*) ;; *) fail "hue3-headless does not depend on $lib: $depends" ;; esac
done
case "$(dpkg-deb -f "$gui" Depends)" in *libqt6widgets6*) ;; *) fail "hue3-gui does not depend on QtWidgets" ;; esac
for deb in "$gui" "$headless"; do
    [ "$(dpkg-deb -f "$deb" Maintainer)" != "" ] || fail "$(basename "$deb") names no maintainer"
done

# lintian ends with 0 when it found no error; its errors are "E:" lines.
lintian --tag-display-limit 0 "$gui" "$headless" >"$work/lintian.txt" 2>&1
rc=$?
grep '^E:' "$work/lintian.txt" && fail "lintian found errors (above)"
[ $rc -eq 0 ] || fail "lintian ended with $rc: $(cat "$work/lintian.txt")"
echo "hue3-gui and hue3-headless made; lintian: $(grep -c '^[EW]:' "$work/lintian.txt") errors and warnings"
