#!/usr/bin/env bash
# The program's windows under a window manager (openbox, which composites nothing), end to end, in private folders:
#  - the launcher window carries the program's icon (_NET_WM_ICON);
#  - opening an app that starts only over D-Bus (a click on its tile, then Return twice) says in the toast that it
#    cannot be opened, and at every showing the toast is on every desktop, out of the task bar and the pager, and
#    above (toast.png shows it opaque over the window, without a black frame);
#  - in a later run (the notification guide shown already, so the content looks the same at every showing) the window
#    maps at the size it then keeps, and closed with the title bar's close request (the window manager's own, through
#    _NET_CLOSE_WINDOW) and started again three times, it comes back where it was, at that size: the client's
#    top-left corner within 1 px, no walk by the frame's extents; moved by its title bar before the last close, it
#    comes back where it was moved to;
#  - with Qt's GTK platform theme, the rules file's save dialog (GTK's, a window of the program's process that Qt does
#    not make) carries the program's icon, as the launcher window does.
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

# The later run. Every window mapped from now on is noted with its client's size as it maps.
"$xsession" maps 90 > "$root/maps.txt" &
wait_for 5 grep -q watching "$root/maps.txt" || fail "the map watcher did not start"
maps_seen() { grep -vc watching "$root/maps.txt"; }
launcher_shown() { "$xsession" clients | grep -q '^1030x[0-9]* viewable=1'; }
launcher_gone() { ! launcher_shown; }
mapped_since() { (($(maps_seen) > before)) && launcher_shown; } # a map noted since $before, and the window shown
"$tarnwick" > "$root/program.out" 2>&1 &
program=$!
origin0=""
for showing in 0 1 2 3; do
    # Showing 0 is the start; each later one a new start after a close, which shows the running program's window.
    before=$(maps_seen)
    if ((showing > 0)); then
        "$tarnwick" > "$root/second.out" 2>&1
        rc=$?
        ((rc == 0)) || fail "showing $showing: the new start ended with $rc: $(head -3 "$root/second.out")"
    fi
    if ! wait_for 20 mapped_since; then
        fail "showing $showing: no launcher window: $("$xsession" clients)"
        break
    fi
    mapped=$(grep -v watching "$root/maps.txt" | sed -n "$((before + 1))p")
    sleep 1
    line=$("$xsession" clients | grep '^1030x[0-9]* viewable=1')
    [[ $line =~ ^([0-9]+x[0-9]+)\ .*\ at=(-?[0-9]+),(-?[0-9]+) ]] || { fail "showing $showing: $line"; break; }
    settled=${BASH_REMATCH[1]} x=${BASH_REMATCH[2]} y=${BASH_REMATCH[3]}
    echo "showing $showing: mapped at $mapped, $settled a second later, the client's top-left at $x,$y"
    [[ $mapped == "$settled" ]] && pass "showing $showing: the window maps at the size it keeps ($settled)" \
        || fail "showing $showing: mapped at $mapped, then $settled"
    if ((showing == 0)); then
        origin0="$x $y"
    else
        read -r x0 y0 <<< "$origin0"
        if ((x - x0 <= 1 && x0 - x <= 1 && y - y0 <= 1 && y0 - y <= 1)); then
            pass "showing $showing: back where it was ($x,$y; before the close $x0,$y0)"
        else
            fail "showing $showing: the client's top-left is at $x,$y, before the close at $x0,$y0"
        fi
    fi
    if ((showing == 2)); then
        # The user drags the window by its title bar (openbox's is 20 high, above the client).
        xdotool mousemove $((x + 300)) $((y - 10)) sleep 0.2 mousedown 1 sleep 0.2 mousemove $((x + 330)) $((y + 10)) \
            sleep 0.2 mousemove $((x + 360)) $((y + 30)) sleep 0.2 mouseup 1
        sleep 0.5
        line=$("$xsession" clients | grep '^1030x[0-9]* viewable=1')
        [[ $line =~ \ at=(-?[0-9]+),(-?[0-9]+) ]] && ((BASH_REMATCH[1] != x || BASH_REMATCH[2] != y)) \
            || fail "the window did not move: $line"
        origin0="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
        echo "moved by its title bar to ${BASH_REMATCH[1]},${BASH_REMATCH[2]}"
    fi
    if ((showing < 3)); then
        [[ $("$xsession" wm-close) == 1 ]] || fail "showing $showing: not one window to close"
        wait_for 5 launcher_gone || fail "showing $showing: the window stayed after the close request"
        running $program || { fail "the close ended the program"; break; }
    fi
done
grep -q . "$root/program.out" && fail "the later run wrote: $(head -3 "$root/program.out")"
kill -TERM $program
wait $program 2>/dev/null

# GTK's save dialog: the settings sheet (Ctrl+comma) and its "导出", which stands 708,603 from the window's top-left.
# GTK keeps its settings in memory and leaves out the accessibility bus: this session has neither service. It reads
# its icons and file types from the machine's data folders (the apps still come from TARNWICK_APP_DIRS alone).
QT_QPA_PLATFORMTHEME=gtk3 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 XDG_DATA_DIRS=/usr/local/share:/usr/share \
    "$tarnwick" > "$root/program.out" 2>&1 &
program=$!
if wait_for 20 launcher_shown; then
    sleep 1
    line=$("$xsession" clients | grep '^1030x[0-9]* viewable=1')
    [[ $line =~ icons=([0-9]+)\ at=(-?[0-9]+),(-?[0-9]+) ]]
    launcherIcons=${BASH_REMATCH[1]} x=${BASH_REMATCH[2]} y=${BASH_REMATCH[3]}
    xdotool key ctrl+comma
    sleep 1
    xdotool mousemove $((x + 708)) $((y + 603)) click 1
    dialog_line() { "$xsession" clients | grep 'viewable=1.*_NET_WM_STATE_MODAL'; }
    if wait_for 10 dialog_line > /dev/null; then
        sleep 0.5
        dialog=$(dialog_line)
        "$xsession" shot "$shots/gtk-save-dialog.png"
        [[ $dialog =~ icons=([0-9]+) ]] && ((BASH_REMATCH[1] == launcherIcons)) \
            && pass "GTK's save dialog carries the program's icon ($dialog)" \
            || fail "GTK's save dialog: $dialog; the launcher window has $launcherIcons icons"
        xdotool key Escape
    else
        fail "no GTK save dialog: $("$xsession" clients)"
    fi
else
    fail "no launcher window with GTK's platform theme"
fi
grep -q . "$root/program.out" && fail "the run with GTK's dialog wrote: $(head -3 "$root/program.out")"
kill -TERM $program
wait $program 2>/dev/null
echo "screenshots in $shots"
exit $((failures > 0))
