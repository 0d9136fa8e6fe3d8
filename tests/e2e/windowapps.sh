#!/usr/bin/env bash
# Apps that their own processes cannot name, known by their windows, end to end on a virtual X server with openbox,
# in private folders. The apps are copies of a tiny X client (xfixtureapp), packaged as real apps are and started by
# this script as a shell would:
#  - a launch script in front of the binary ("editor": /bin/editor execs /opt/editor/editor), blocked all day:
#    (a) running before the program starts, it is quit at the start; (b) started from a shell, with and without
#    _NET_WM_PID, its window is iconified and the prompt shows;
#  - another launch-script app ("later") whose restriction window starts at the next minute while two instances run
#    (one from before the program, one started while it runs): (c) both are left alone until then, and quit then;
#  - an interpreter-run app (the interpreter's process, which names no app) whose window carries
#    _GTK_APPLICATION_ID: (d) hidden and prompted;
#  - one program with three entries ("viewer", blocked; a copy of it under another id in the user's folder; and
#    "viewer-big", which adds an argument): (e) the viewer started from a shell is hidden and prompted, with and
#    without _NET_WM_PID, though its copy runs it alike; the other entry's command line is that app and left alone;
#  - an entry whose Exec sets the environment with env in front of the program ("org.example.Tuner", blocked): (f) the
#    program started from a shell is hidden and prompted;
#  - a blocked entry ("org.example.Jotter") and a copy of it under another id in the user's folder: (g) launched as the
#    copy (as gtk-launch and rofi do, through GIO's variables) it is hidden and prompted, as it is started from a shell;
#  - two apps in sandboxes of their own, whose windows carry _NET_WM_PID 2 ("org.example.SandA", blocked, and
#    "org.example.SandB"): (h) the blocked one is hidden and prompted, the other is left alone.
#  - a blocked editor (xdesktopapp, which asks whether to save at a close request) whose windows name another host in
#    WM_CLIENT_MACHINE, as an app in a container that shares this machine's processes does, or one started before
#    the host name changed: (i) running when the program starts, it is asked to close and hidden with its question;
#    (ii) started from a shell, it is hidden with the prompt; never signalled.
# Usage (inside xvfb-run, from tests/run-isolated):
#   windowapps.sh <tarnwick> <xsession> <xfixtureapp> <supervisionseed> <screenshot folder> <xdesktopapp>
set -uo pipefail
tarnwick=$1 xsession=$2 fixture=$3 seed=$4 shots=$5 desktopapp=$6
mkdir -p "$shots"
root=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-windowapps.XXXXXX")
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$root"' EXIT
source "$(dirname "$0")/checks.sh"
reported() { grep -q "^$2" "$1" 2>/dev/null; }
program_in_front() { [[ $("$xsession" active-pid) == "$1" ]]; }
hide_ms() { sed -n 's/^iconic //p' "$1" | cut -d. -f1; }

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE GIO_LAUNCHED_DESKTOP_FILE GIO_LAUNCHED_DESKTOP_FILE_PID

h="$root/home-folders"
mkdir -p "$h/home" "$h/data/applications" "$h/config" "$h/runtime" "$h/system/applications" "$h/bin"
chmod 700 "$h/runtime"
export HOME="$h/home" XDG_DATA_HOME="$h/data" XDG_CONFIG_HOME="$h/config" XDG_RUNTIME_DIR="$h/runtime"
# The user's folder first, as the desktop reads them.
export XDG_DATA_DIRS="$h/no-data-dirs" TARNWICK_APP_DIRS="$h/data/applications:$h/system/applications"
system="$h/system/applications" user="$h/data/applications" bin="$h/bin"
entry() { # <file> <name> <exec>
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s\n' "$2" "$3" > "$1"
}
for app in editor later; do # a launch script in front of the binary
    mkdir -p "$h/opt/$app"
    cp "$fixture" "$h/opt/$app/$app"
    printf '#!/bin/sh\nexec "%s" "$@"\n' "$h/opt/$app/$app" > "$bin/$app"
    chmod +x "$bin/$app"
done
entry "$system/editor.desktop" 编辑器 "$bin/editor %F"
entry "$system/later.desktop" 晚些受限 "$bin/later"
mkdir -p "$h/opt/python" "$h/share/notes"
cp "$fixture" "$h/opt/python/python3" # an interpreter's process: no entry's executable
echo 'import gi' > "$h/share/notes/notes.py"
entry "$system/org.example.Notes.desktop" 笔记 "$h/opt/python/python3 $h/share/notes/notes.py"
cp "$fixture" "$bin/viewer"
entry "$system/viewer.desktop" 看图 "$bin/viewer %F"
entry "$user/viewer-copy.desktop" 看图 "\"$bin/viewer\" %F" # as a menu editor copies it
entry "$system/viewer-big.desktop" 大图 "$bin/viewer --big %F"
cp "$fixture" "$bin/otherapp"
entry "$system/otherapp.desktop" 其他应用 "$bin/otherapp"
cp "$fixture" "$bin/tuner"
entry "$system/org.example.Tuner.desktop" 调音器 "env -u LANG GDK_BACKEND=x11 $bin/tuner --quiet %U"
cp "$fixture" "$bin/jotter"
entry "$system/org.example.Jotter.desktop" 记事 "$bin/jotter %F"
entry "$user/myjotter.desktop" 我的记事 "$bin/jotter %F" # as a menu editor copies it
for app in sanda sandb; do
    cp "$fixture" "$bin/$app"
done
entry "$system/org.example.SandA.desktop" 沙盒甲 "$bin/sanda"
entry "$system/org.example.SandB.desktop" 沙盒乙 "$bin/sandb"

start_program() { # <log>: the program in the background; waits until it listens
    started_ms=$(now_ms)
    "$tarnwick" > "$1" 2>&1 &
    program=$!
    wait_for 20 test -S "$XDG_RUNTIME_DIR/tarnwick.socket" || fail "the program never listened"
}
stop_program() {
    kill -TERM "$program"
    wait_for 5 gone "$program" || { fail "the program did not end on SIGTERM"; kill -KILL "$program"; }
    wait "$program" 2>/dev/null
}
bystander() { # an app that is not blocked takes the front, so that the program coming forward means something
    [[ -n ${other:-} ]] && { kill -KILL "$other" 2>/dev/null; wait "$other" 2>/dev/null; }
    "$bin/otherapp" --pid &
    other=$!
    wait_for 5 program_in_front "$other" || echo "note: the bystander app did not come to the front"
}
# An app that is not blocked, started from a shell while a bystander is in front: its window stays, no prompt.
expect_left_alone() { # <label> <command...>
    local label=$1; shift
    bystander
    local report="$root/report-$RANDOM"
    "$@" --report "$report" &
    local app=$!
    sleep 1.5
    if reported "$report" mapped && ! reported "$report" iconic && ! program_in_front "$program"; then
        pass "$label: its window stays, no prompt"
    else
        fail "$label: taken for the blocked app ($(tr '\n' ' ' < "$report"))"
    fi
    kill -TERM $app; wait $app 2>/dev/null
}
# A blocked app started from a shell: its window is iconified, the prompt shows, the app is left running.
expect_hidden() { # <label> <command...>
    local label=$1; shift
    bystander
    local report="$root/report-$RANDOM"
    "$@" --report "$report" &
    local app=$!
    if wait_for 3 reported "$report" iconic; then
        pass "$label: iconified $(hide_ms "$report") ms after its mapping"
        hide_times+=("$(hide_ms "$report")")
    else
        fail "$label: not iconified ($(tr '\n' ' ' < "$report" 2>/dev/null))"
    fi
    if wait_for 2 program_in_front "$program"; then pass "$label: the prompt shows"
    else fail "$label: the program did not come forward with its prompt"; fi
    "$xsession" shot "$shots/$(echo "$label" | tr 'A-Z' 'a-z' | tr -cs 'a-z0-9' '-' | sed 's/^-//; s/-$//').png"
    running $app && pass "$label: left running while hidden" || fail "$label: was quit"
    kill -TERM $app; wait $app 2>/dev/null
    sleep 2.1 # past the prompt throttle
}
hide_times=()

# Its theme comes with the package; the private folders have none.
XDG_DATA_DIRS=/usr/local/share:/usr/share openbox --sm-disable > "$root/openbox.log" 2>&1 &
wm=$!
sleep 1
running $wm || fail "openbox did not start: $(cat "$root/openbox.log")"

# The window of "later" starts at a whole minute at least 15 s ahead, so that the program is up well before it.
now_s=$(date +%s)
second=$((10#$(date -d "@$now_s" +%S)))
minute_of_day=$((10#$(date -d "@$now_s" +%H) * 60 + 10#$(date -d "@$now_s" +%M)))
ahead=$((second <= 45 ? 1 : 2))
window_start=$(((minute_of_day + ahead) % 1440))
window_start_s=$((now_s - second + ahead * 60))
"$seed" block editor && "$seed" block org.example.Notes && "$seed" block viewer \
    && "$seed" block org.example.Tuner && "$seed" block org.example.Jotter && "$seed" block org.example.SandA \
    && "$seed" block later $window_start $(((window_start + 30) % 1440)) || fail "cannot seed the rules"

# (a), and the first instance of (c), with its window made without _NET_WM_PID.
"$bin/editor" --pid --wm-class editor Editor &
early=$!
"$bin/later" --wm-class later Later &
later_before=$!
sleep 0.5
start_program "$root/program.out"
up_ms=$(($(now_ms) - started_ms))
if wait_for 3 gone $early; then
    pass "(a) the launch-script app started before the program was quit $(($(now_ms) - started_ms)) ms after the start (up after $up_ms ms)"
else
    fail "(a) the launch-script app started before the program still runs 3 s after the start ($up_ms ms)"
    kill -KILL $early
fi
wait $early 2>/dev/null
sleep 1.5 # the first scan has shown the grid
"$xsession" shot "$shots/grid.png" # the blocked apps' tiles, their copies' among them, show the lock

# (c)
"$bin/later" --pid --wm-class later Later --report "$root/report-later" &
later_after=$!
sleep 1
if running $later_before && running $later_after && ! reported "$root/report-later" iconic; then
    pass "(c) both instances of the app that is not blocked yet run on, shown"
else
    fail "(c) an app that is not blocked yet was touched"
fi
while (($(now_ms) < window_start_s * 1000 - 500)); do sleep 0.1; done
running $later_before && running $later_after || fail "(c) an instance was quit before its restriction window started"
if wait_for 6 bash -c "! kill -0 $later_before 2>/dev/null && ! kill -0 $later_after 2>/dev/null"; then
    pass "(c) at the start of its restriction window both instances were quit $(($(now_ms) - window_start_s * 1000)) ms after it"
else
    fail "(c) an instance still runs 5 s after its restriction window started"
fi
kill -KILL $later_before $later_after 2>/dev/null; wait $later_before $later_after 2>/dev/null

# (b), (d), (e)
expect_hidden "(b) the launch-script app with _NET_WM_PID" "$bin/editor" --pid --wm-class editor Editor
expect_hidden "(b) the launch-script app without _NET_WM_PID" "$bin/editor" --wm-class editor Editor
expect_hidden "(d) the interpreter-run app" "$h/opt/python/python3" "$h/share/notes/notes.py" --pid \
    --gtk-application-id org.example.Notes --wm-class python3 Python3
expect_hidden "(e) the viewer, which its copy runs alike, with _NET_WM_PID" "$bin/viewer" --pid --wm-class viewer Viewer
expect_hidden "(e) the viewer, which its copy runs alike, without _NET_WM_PID" "$bin/viewer" --wm-class viewer Viewer

expect_left_alone "(e) the entry that adds an argument is an app of its own" "$bin/viewer" --big --pid \
    --wm-class viewer Viewer

# (f), (g)
expect_hidden "(f) the env-fronted app started from a shell" "$bin/tuner" --quiet --pid --wm-class tuner Tuner
expect_hidden "(g) the blocked app launched as its copy" bash -c \
    'export GIO_LAUNCHED_DESKTOP_FILE="$1" GIO_LAUNCHED_DESKTOP_FILE_PID=$$; shift; exec "$@"' launch \
    "$user/myjotter.desktop" "$bin/jotter" --pid --wm-class jotter Jotter
expect_hidden "(g) the blocked app, which its copy runs alike, started from a shell" "$bin/jotter" --wm-class jotter \
    Jotter

# (h): the blocked app first, so that the pid its window names would be taken for it.
expect_hidden "(h) the blocked sandboxed app whose window says pid 2" "$bin/sanda" --net-wm-pid 2 --wm-class sanda Sanda
"$bin/sanda" --net-wm-pid 2 --wm-class sanda Sanda &
sanda=$!
sleep 1
expect_left_alone "(h) the other sandboxed app, whose window says pid 2 as well" "$bin/sandb" --net-wm-pid 2 \
    --wm-class sandb Sandb
kill -TERM $sanda; wait $sanda 2>/dev/null

# (i), (ii): a blocked editor whose windows name another host. The program starts again, with the editor running.
stop_program
[[ -s "$root/program.out" ]] && fail "the program wrote: $(head -3 "$root/program.out")"
other_host=elsewhere.example.org
at_ms() { sed -n "s/^$2 \([0-9]*\)$/\1/p" "$1" | tail -1; } # <xdesktopapp report> <event>
cp "$desktopapp" "$bin/scribe"
entry "$system/org.example.Scribe.desktop" 写字板 "$bin/scribe %F"
"$seed" block org.example.Scribe || fail "cannot seed the editor's rule"
swept="$root/report-scribe-swept"
"$bin/scribe" --pid --client-machine $other_host --on-close ask --report "$swept" &
scribe=$!
wait_for 5 reported "$swept" mapped || fail "(i) the editor never mapped"
start_program "$root/program.out"
if wait_for 5 reported "$swept" close; then
    pass "(i) the editor naming $other_host was asked to close $(($(at_ms "$swept" close) - started_ms)) ms after the program's start"
else
    fail "(i) the editor naming $other_host was not asked to close ($(tr '\n' ' ' < "$swept"))"
fi
close=$(at_ms "$swept" close)
wait_for 12 reported "$swept" iconic
hidden=$(at_ms "$swept" iconic)
if running $scribe && ! reported "$swept" signal && [[ -n $(at_ms "$swept" question) ]]; then
    pass "(i) the editor naming $other_host runs on with its question, never signalled"
else
    fail "(i) the editor naming $other_host: $(running $scribe && echo running || echo gone) ($(tr '\n' ' ' < "$swept"))"
fi
[[ -n $close && -n $hidden ]] && ((hidden - close >= 7900)) \
    && pass "(i) hidden with its question $((hidden - close)) ms after the close request" \
    || fail "(i) hidden at ${hidden:-never}, asked at ${close:-never}"
kill -TERM $scribe; wait $scribe 2>/dev/null
sleep 2.1 # past the prompt throttle
bystander
shell="$root/report-scribe-shell"
"$bin/scribe" --pid --client-machine $other_host --on-close ask --report "$shell" &
scribe=$!
if wait_for 3 reported "$shell" iconic; then
    pass "(ii) the editor naming $other_host started from a shell: iconified $(($(at_ms "$shell" iconic) - $(at_ms "$shell" mapped))) ms after its mapping"
else
    fail "(ii) the editor naming $other_host started from a shell was not iconified ($(tr '\n' ' ' < "$shell"))"
fi
if wait_for 2 program_in_front "$program"; then pass "(ii) the prompt shows"
else fail "(ii) the program did not come forward with its prompt"; fi
"$xsession" shot "$shots/ii-editor-of-another-host-name.png"
sleep 1.5
running $scribe && ! reported "$shell" signal && ! reported "$shell" close \
    && pass "(ii) left running while hidden, not asked to close, never signalled" \
    || fail "(ii) the editor naming $other_host was quit or signalled ($(tr '\n' ' ' < "$shell"))"
kill -TERM $scribe; wait $scribe 2>/dev/null

stop_program
[[ -s "$root/program.out" ]] && fail "the program wrote: $(head -3 "$root/program.out")"

# A second run, for apps that only the entries' identity tells apart, and for an app hidden from the menu:
#  - (snap) two apps laid out as snapd lays them out ("alpha_alpha", blocked, with a timed quit, and "beta_beta"):
#    each entry runs `env BAMF_DESKTOP_FILE_HINT=<its file> <snap folder>/bin/<app> %U`, and each <app> there is a
#    link to the one "snap" program, which runs the app whose name it was started under. The other app is left alone
#    at the start-up sweep, started from a shell and at the blocked app's timed quit, while the blocked one is quit
#    at the sweep, hidden from a shell and quit at its timed quit;
#  - (hidden copy) a blocked app ("org.example.Sketch") that a menu editor hides from the menu while the program
#    runs: a NoDisplay copy of its entry written into the user's folder, then a Hidden stub without Exec in its
#    place; started from a shell after each, it is still hidden and prompted.
snapdir="$h/snap"
mkdir -p "$snapdir/bin" "$h/usr/bin"
# As snap does: it runs the app that the name it was started under says.
printf '#!/bin/sh\nexec "%s/${0##*/}/current/${0##*/}" "$@"\n' "$snapdir" > "$h/usr/bin/snap"
chmod +x "$h/usr/bin/snap"
for app in alpha beta; do
    mkdir -p "$snapdir/$app/current"
    cp "$fixture" "$snapdir/$app/current/$app"
    ln -s "$h/usr/bin/snap" "$snapdir/bin/$app"
    entry "$system/${app}_$app.desktop" "$app" \
        "env BAMF_DESKTOP_FILE_HINT=$system/${app}_$app.desktop $snapdir/bin/$app %U"
done
cp "$fixture" "$bin/sketch"
entry "$system/org.example.Sketch.desktop" 素描 "$bin/sketch %F"
# The timed quit: local time runs <offset> seconds ahead of UTC, so that a minute starts <lead> seconds from now.
lead=12
quit_s=$(($(date +%s) + lead))
offset=$(((60 - quit_s % 60) % 60))
quit_minute=$((((quit_s + offset) / 60) % 1440))
"$seed" block alpha_alpha && "$seed" plan $quit_minute 0 alpha_alpha && "$seed" block org.example.Sketch \
    || fail "cannot seed the rules of the second run"

"$snapdir/bin/alpha" --pid --wm-class alpha Alpha &
alpha_early=$!
"$snapdir/bin/beta" --pid --wm-class beta Beta --report "$root/report-beta-early" &
beta_early=$!
beta_state() { echo "$(running $beta_early || echo "ended, ")$(tr '\n' ' ' < "$root/report-beta-early")"; }
sleep 0.5
TZ="QQQ-0:00:$offset" start_program "$root/program-2.out"
if wait_for 3 gone $alpha_early; then
    pass "(snap) the blocked snap app running before the program was quit $(($(now_ms) - started_ms)) ms after the" \
        "start"
else
    fail "(snap) the blocked snap app running before the program still runs 3 s after the start"
fi
wait $alpha_early 2>/dev/null
sleep 1
if running $beta_early && ! reported "$root/report-beta-early" iconic; then
    pass "(snap) the other snap app running before the program was left alone at the start-up sweep"
else
    fail "(snap) the other snap app was touched at the start-up sweep ($(beta_state))"
fi
# The blocked app runs (hidden) when its timed quit comes; the other one, from before the program, runs too.
"$snapdir/bin/alpha" --wm-class alpha Alpha --report "$root/report-alpha-timed" &
alpha_timed=$!
wait_for 3 reported "$root/report-alpha-timed" iconic || fail "(snap) the blocked snap app was not hidden"
until_quit=$((quit_s * 1000 - $(now_ms)))
((until_quit > 500)) || fail "(snap) the program took too long to start for the timed quit"
while (($(now_ms) < quit_s * 1000)); do sleep 0.05; done
if wait_for 10 gone $alpha_timed; then
    pass "(snap) the blocked snap app was quit $(($(now_ms) - quit_s * 1000)) ms after its timed quit's minute"
else
    fail "(snap) the blocked snap app still runs 10 s after its timed quit's minute"
fi
wait $alpha_timed 2>/dev/null
if running $beta_early && ! reported "$root/report-beta-early" iconic; then
    pass "(snap) the other snap app was left alone at the blocked one's timed quit"
else
    fail "(snap) the other snap app was touched at the blocked one's timed quit ($(beta_state))"
fi
expect_hidden "(snap) the blocked snap app started from a shell" "$snapdir/bin/alpha" --pid --wm-class alpha Alpha
expect_left_alone "(snap) the other snap app started from a shell" "$snapdir/bin/beta" --pid --wm-class beta Beta
kill -TERM $beta_early; wait $beta_early 2>/dev/null

# (hidden copy): the scan reloads 2 s after a change in the user's folder.
{ cat "$system/org.example.Sketch.desktop"; echo NoDisplay=true; } > "$user/org.example.Sketch.desktop"
sleep 4
expect_hidden "(hidden copy) the blocked app after a NoDisplay copy of its entry, started from a shell" "$bin/sketch" \
    --pid --wm-class sketch Sketch
printf '[Desktop Entry]\nHidden=true\n' > "$user/org.example.Sketch.desktop"
sleep 4
expect_hidden "(hidden copy) the blocked app after a Hidden stub over its entry, started from a shell" "$bin/sketch" \
    --wm-class sketch Sketch
xdotool key Escape # the prompt goes
sleep 0.5
"$xsession" shot "$shots/grid-without-hidden-app.png" # no tile for the app hidden from the menu

stop_program
[[ -s "$root/program-2.out" ]] && fail "the program wrote: $(head -3 "$root/program-2.out")"
kill -TERM $wm 2>/dev/null; wait $wm 2>/dev/null
kill -KILL "$other" 2>/dev/null; wait "$other" 2>/dev/null
echo "hide times (ms after mapping): ${hide_times[*]}"
echo "screenshots in $shots"
exit $((failures > 0))
