#!/usr/bin/env bash
# The program's windows under a window manager (openbox, which composites nothing), end to end, in private folders:
#  - the launcher window carries the program's icon (_NET_WM_ICON);
#  - opening an app that starts only over D-Bus (a click on its tile, then Return twice) says in the toast that it
#    cannot be opened, and at every showing the toast is on every desktop, out of the task bar and the pager, and
#    above (toast.png shows it opaque over the window, without a black frame);
#  - closed after the notification guide's banner came (1.5 s after that start, the window growing by it) and shown
#    again, the window maps with the banner at the size it then keeps;
#  - in a later run (the notification guide shown already, so the content looks the same at every showing) the window
#    maps at the size it then keeps, and closed with the title bar's close request (the window manager's own, through
#    _NET_CLOSE_WINDOW) and started again three times, it comes back where it was, at that size: the client's
#    top-left corner within 1 px, no walk by the frame's extents; moved by its title bar before the last close, it
#    comes back where it was moved to;
#  - with Qt's GTK platform theme, the rules file's save dialog (GTK's, a window of the program's process that Qt does
#    not make) carries the program's icon, as the launcher window does.
# With --scale 2 instead (Xft.dpi 192 in the X resources, as a desktop set to scale 2 has it, on a screen of 1920 x
# 1200 under a panel of 60): from a fresh start, 21 showings, every fifth one maximised before its close; at none of
# them does the frame (title bar included) stand outside the work area for a moment, and each maps at the size it has
# 2 s later; shown again after a maximised close, the window is not maximised and has the size it had before; the
# showing after the start whose banner came maps with the banner.
# Usage (inside xvfb-run, from tests/run-isolated): windows.sh <tarnwick> <xsession> <screenshot folder> [--scale 2]
set -uo pipefail
tarnwick=$1 xsession=$2 shots=$3 scale=1
[[ ${4:-} == --scale ]] && scale=${5:-1}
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
# Every map, move and resize of a top-level window from now on, with its frame against the work area.
"$xsession" frames 600 > "$root/frames.txt" &
wait_for 5 grep -q watching "$root/frames.txt" || fail "the frame watcher did not start"
launcher_line() { "$xsession" clients | grep 'viewable=1.*title=Tarnwick$'; }
launcher_shown() { launcher_line > /dev/null; }
launcher_gone() { ! launcher_shown; }
events_seen() { wc -l < "$root/frames.txt"; }
# The launcher window's frame events since line $1 of the watch.
launcher_events() { tail -n +$(($1 + 1)) "$root/frames.txt" | grep 'title=Tarnwick$'; }
# Shows the running program's window again with a new start, as a user would; false when it does not show.
show_again() {
    "$tarnwick" > "$root/second.out" 2>&1 || { fail "the new start ended with $?: $(head -3 "$root/second.out")"; return 1; }
    wait_for 20 launcher_shown
}
# Checks the showing that began at watch line $1, once 2 s have passed: the size it mapped at (its first frame that
# can be seen) against the size it has now, and its frame against the work area all along. Sets $settled.
check_showing() {
    local since=$1 label=$2 first outside line
    sleep 2
    first=$(launcher_events "$since" | head -1)
    line=$(launcher_line)
    settled=${line%% *}
    [[ $first =~ ^[0-9]+\ [a-z]+\ ([0-9]+x[0-9]+)\  ]] || { fail "$label: no frame seen ($line)"; return; }
    [[ ${BASH_REMATCH[1]} == "$settled" ]] && pass "$label: the window maps at the size it keeps ($settled)" \
        || fail "$label: mapped at ${BASH_REMATCH[1]}, then $settled"
    outside=$(launcher_events "$since" | grep -c 'inside=0')
    ((outside == 0)) && pass "$label: the frame stays inside the work area" \
        || fail "$label: the frame stood outside the work area: $(launcher_events "$since" | grep 'inside=0' | head -3)"
}
close_window() {
    [[ $("$xsession" wm-close) == 1 ]] || fail "$1: not one window to close"
    wait_for 5 launcher_gone || fail "$1: the window stayed after the close request"
}

if ((scale == 2)); then
    # Set once a client (the window manager) holds the server, which would forget them at its reset otherwise.
    "$xsession" resources "$(printf 'Xft.dpi:\t192')"
    "$xsession" panel 60 600 > /dev/null &
    wait_for 5 bash -c "[[ \$('$xsession' workarea) == 0,60,1920x1140 ]]" || fail "no panel: $("$xsession" workarea)"
    "$tarnwick" > "$root/program.out" 2>&1 &
    program=$!
    preferred=""
    for showing in $(seq 0 20); do
        since=$(events_seen)
        if ((showing > 0)); then
            show_again || { fail "showing $showing: no launcher window: $("$xsession" clients)"; break; }
        else
            wait_for 20 launcher_shown || { fail "no launcher window: $("$xsession" clients)"; break; }
        fi
        check_showing "$since" "scale 2, showing $showing"
        line=$(launcher_line)
        if ((showing == 0)); then
            preferred=$settled
            [[ $settled =~ ^([0-9]+)x([0-9]+)$ ]] && ((BASH_REMATCH[1] > 1500)) \
                && pass "the window is drawn at scale 2 ($settled)" || fail "not at scale 2: $settled"
            "$xsession" shot "$shots/scale2.png"
        else
            [[ $settled == "$preferred" ]] || fail "showing $showing: $settled, the first $preferred"
        fi
        [[ $line == *_NET_WM_STATE_MAXIMIZED* ]] && fail "showing $showing: shown again maximised: $line"
        if ((showing % 5 == 4)); then
            [[ $("$xsession" maximise) == 1 ]] || fail "showing $showing: not one window to maximise"
            wait_for 5 bash -c "'$xsession' clients | grep -q 'MAXIMIZED_VERT.*title=Tarnwick\$'" \
                || fail "showing $showing: not maximised: $(launcher_line)"
            sleep 0.3
        fi
        ((showing < 20)) && close_window "scale 2, showing $showing"
        running $program || { fail "the program ended"; break; }
    done
    grep -q . "$root/program.out" && fail "the program wrote: $(head -3 "$root/program.out")"
    kill -TERM $program
    wait $program 2>/dev/null
    echo "screenshots in $shots"
    exit $((failures > 0))
fi

"$tarnwick" > "$root/program.out" 2>&1 &
program=$!
wait_for 20 test -S "$XDG_RUNTIME_DIR/tarnwick.socket" || fail "the program never listened"
wait_for 10 launcher_shown || fail "no launcher window: $("$xsession" clients)"
sleep 1.5 # the first scan
launcher=$(launcher_line)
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
# The banner came while the window showed and made it taller; shown again, the window maps with it.
line=$(launcher_line)
[[ ${line%% *} == 1030x801 ]] && pass "the banner made the window taller (1030x801)" || fail "with the banner: $line"
close_window "the showing with the banner"
since=$(events_seen)
if show_again; then
    check_showing "$since" "the showing after the banner's start"
    [[ $settled == 1030x801 ]] || fail "the showing after the banner's start: $settled, not 1030x801"
    "$xsession" shot "$shots/shown-again-with-the-banner.png"
else
    fail "not shown again after the banner's start"
fi
grep -q . "$root/program.out" && fail "the program wrote: $(head -3 "$root/program.out")"
kill -TERM $program
wait $program 2>/dev/null

# The later run. Every window mapped from now on is noted with its client's size as it maps.
"$xsession" maps 90 > "$root/maps.txt" &
wait_for 5 grep -q watching "$root/maps.txt" || fail "the map watcher did not start"
maps_seen() { grep -vc watching "$root/maps.txt"; }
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
    line=$(launcher_line)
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
        line=$(launcher_line)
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
    line=$(launcher_line)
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
