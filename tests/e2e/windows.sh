#!/usr/bin/env bash
# The program's windows under a window manager (openbox, which composites nothing), end to end, in private folders:
#  - the launcher window carries the program's icon (_NET_WM_ICON);
#  - opening an app that starts only over D-Bus (a click on its tile, then Return twice) says in the toast that it
#    cannot be opened, and at every showing the toast is on every desktop, out of the task bar and the pager, and
#    above (toast.png shows it opaque over the window, without a black frame).
# Usage (inside xvfb-run, from tests/run-isolated): windows.sh <tarnwick> <xsession> <screenshot folder>
set -uo pipefail
tarnwick=$1 xsession=$2 shots=$3
mkdir -p "$shots"
root=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-windows.XXXXXX")
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$root"' EXIT
source "$(dirname "$0")/checks.sh"
toast_line() { "$xsession" clients | grep '^300x60 viewable=1'; }
no_toast() { ! "$xsession" clients | grep -q '^300x60 viewable=1'; }

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE
h=$root/home
mkdir -p "$h/home" "$h/data" "$h/config" "$h/runtime" "$h/apps"
chmod 700 "$h/runtime"
export HOME="$h/home" XDG_DATA_HOME="$h/data" XDG_CONFIG_HOME="$h/config" XDG_RUNTIME_DIR="$h/runtime"
export XDG_DATA_DIRS="$h/no-data-dirs" TARNWICK_APP_DIRS="$h/apps"
# The only app, so the first tile: an entry without Exec that its desktop starts over D-Bus.
printf '[Desktop Entry]\nType=Application\nName=总线应用\nDBusActivatable=true\n' > "$h/apps/org.example.BusOnly.desktop"

# Its theme comes with the package; the private folders have none.
XDG_DATA_DIRS=/usr/local/share:/usr/share openbox --sm-disable > "$root/openbox.log" 2>&1 &
sleep 1
"$tarnwick" > "$root/program.out" 2>&1 &
program=$!
wait_for 20 test -S "$XDG_RUNTIME_DIR/tarnwick.socket" || fail "the program never listened"
wait_for 10 bash -c "'$xsession' clients | grep -q '^1030x[0-9]* viewable=1'" || fail "no launcher window: $("$xsession" clients)"
sleep 1.5 # the first scan
launcher=$("$xsession" clients | grep '^1030x[0-9]* viewable=1')
[[ $launcher =~ icons=([0-9]+) ]] && ((BASH_REMATCH[1] >= 4)) && pass "the launcher window has the program's icon" \
    || fail "the launcher window's icons: $launcher"

# The first tile's centre, from the window's place on the screen (the notification banner stands above the grid:
# no notification service runs here).
window=$(xdotool search --onlyvisible --name '^Tarnwick$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
tileX=$((X + 95)) tileY=$((Y + 243))
for showing in 1 2 3; do
    # A click on the tile the first time; then Return in the search field, which opens the first app.
    if ((showing == 1)); then
        xdotool mousemove "$tileX" "$tileY" click 1
    else
        xdotool key Return
    fi
    if wait_for 5 toast_line > /dev/null; then
        line=$(toast_line)
        missing=""
        for state in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_ABOVE; do
            [[ $line == *" $state"* ]] || missing+=" $state"
        done
        if [[ $line == *" desktop=4294967295 "* && -z $missing ]]; then
            pass "showing $showing: the toast is on every desktop, out of the task bar and the pager, above"
        else
            fail "showing $showing: the toast is $line (missing:$missing)"
        fi
        if ((showing == 1)); then
            sleep 0.4 # the fade-in
            "$xsession" shot "$shots/toast.png"
        fi
    else
        fail "showing $showing: no toast after the click"
    fi
    wait_for 5 no_toast || fail "showing $showing: the toast did not go"
    xdotool mousemove 5 5
done
grep -q . "$root/program.out" && fail "the program wrote: $(head -3 "$root/program.out")"
kill -TERM $program
wait $program 2>/dev/null
echo "screenshots in $shots"
exit $((failures > 0))
