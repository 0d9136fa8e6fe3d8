#!/usr/bin/env bash
# A set of the clock, end to end: the real program on a virtual X server with openbox, in private folders, on a wall
# clock of its own (wallclockshim, preloaded into it: the program alone sees the shifted clock, which the script sets
# through a FIFO; the machine's clock is never touched). A rule forbids an app (a copy of the tiny X client) from
# 17:20 to 18:00 every day, in UTC; the program starts at 17:33:
#  (a) the app opened then is hidden (the program runs on the shifted clock);
#  (b) the clock set back to 17:19:40: the app opened then is left alone, and is quit at 17:20, when its window starts
#      again;
#  (c) the clock set back to 17:10, the app opened, the clock set forward to 17:30: the app is quit at once.
# Then the program again from 17:33, with a focus session of another app (a second copy) seeded to end a minute after
# the start:
#  (d) the app opened is hidden, and "忽略 1 分钟" taken on the prompt (the program opens it once more); the clock set
#      back to 17:19:40, over the window's start: the app still runs at 17:20, and is quit once the override's minute
#      has run (a minute after it was taken);
#  (e) the session's app, opened at the start, is quit a minute after the start, although the set put the session's
#      end 13 minutes ahead of the new time.
# Usage (inside xvfb-run, from tests/run-isolated):
#   clockset.sh <tarnwick> <xsession> <xfixtureapp> <supervisionseed> <wallclockshim.so> <screenshot folder>
set -uo pipefail
tarnwick=$1 xsession=$2 fixture=$3 seed=$4 shim=$5 shots=$6
mkdir -p "$shots"
root=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-clockset.XXXXXX")
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$root"' EXIT
source "$(dirname "$0")/checks.sh"
reported() { grep -q "^$2" "$1" 2>/dev/null; }

export QT_QPA_PLATFORM=xcb TZ=UTC
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE GIO_LAUNCHED_DESKTOP_FILE GIO_LAUNCHED_DESKTOP_FILE_PID
# The shim comes before a sanitizer's runtime in the program's libraries.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

mkdir -p "$root/home" "$root/data" "$root/config" "$root/runtime" "$root/apps" "$root/bin"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export XDG_DATA_DIRS="$root/no-data-dirs" TARNWICK_APP_DIRS="$root/apps"
app="$root/bin/blockedapp"
cp "$fixture" "$app"
printf '[Desktop Entry]\nType=Application\nName=受限应用\nExec=%s\n' "$app" > "$root/apps/blockedapp.desktop"
sessionapp="$root/bin/sessionapp"
cp "$fixture" "$sessionapp"
printf '[Desktop Entry]\nType=Application\nName=专注应用\nExec=%s\n' "$sessionapp" > "$root/apps/sessionapp.desktop"
"$seed" block blockedapp $((17 * 60 + 20)) $((18 * 60)) || fail "cannot seed the rule"

today=$(date -u +%F)
clock_at() { echo $(($(date -u -d "$today $1" +%s) * 1000)); } # <HH:MM:SS>: the shifted clock's ms at that time
fifo="$root/clock.fifo"
mkfifo "$fifo"
set_clock() { # <HH:MM:SS>
    echo "$(clock_at "$1")" > "$fifo"
    set_ms=$(now_ms) set_to=$1
    sleep 0.3 # the program hears of it at once; this leaves it time to act
}
shifted_now() { # the program's time now, as HH:MM:SS.mmm (after set_clock)
    local ms=$(($(clock_at "$set_to") + $(now_ms) - set_ms))
    echo "$(date -u -d "@$((ms / 1000))" +%T).$(printf %03d $((ms % 1000)))"
}
open_app() { # <report file>: the app started from a shell
    "$app" --pid --report "$1" &
    opened=$!
    wait_for 3 reported "$1" mapped || fail "the app's window did not map"
}
close_app() { kill -TERM "$opened" 2>/dev/null; wait "$opened" 2>/dev/null; }

XDG_DATA_DIRS=/usr/local/share:/usr/share openbox --sm-disable > "$root/openbox.log" 2>&1 &
sleep 1

start_program() { # on the shifted clock, from 17:33:00
    LD_PRELOAD="$shim" WALLCLOCK_SHIM_START=$(clock_at 17:33:00) WALLCLOCK_SHIM_FIFO="$fifo" "$tarnwick" \
        >> "$root/program.out" 2>&1 &
    program=$!
    set_ms=$(now_ms) set_to=17:33:00 started_ms=$(now_ms)
    wait_for 20 test -S "$XDG_RUNTIME_DIR/tarnwick.socket" || fail "the program never listened"
    sleep 1.5 # the first scan has shown the grid
}
end_program() {
    kill -TERM "$program"
    wait_for 5 gone "$program" || { fail "the program did not end on SIGTERM"; kill -KILL "$program"; }
    wait "$program" 2>/dev/null
}
# A click at a point of the launcher window, given from the centre of its inside (the prompt card is centred there).
click_from_centre() { # <dx> <dy>
    local window WIDTH HEIGHT
    window=$(xdotool search --onlyvisible --name '^Tarnwick$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
    xdotool mousemove --window "$window" $((WIDTH / 2 + $1)) $((HEIGHT / 2 + $2)) click 1
}
elapsed_s() { # <ms since> <ms until>: seconds with tenths
    local d=$(($2 - $1))
    echo "$((d / 1000)).$((d % 1000 / 100))"
}

start_program

# (a)
open_app "$root/a.report"
if wait_for 3 reported "$root/a.report" iconic; then pass "(a) at $(shifted_now) the app is hidden"
else fail "(a) the app opened at 17:33 was not hidden: the program does not run on the shifted clock"; fi
close_app
sleep 2.1 # past the prompt throttle

# (b)
set_clock 17:19:40
open_app "$root/b.report"
sleep 2
if running "$opened" && ! reported "$root/b.report" iconic; then pass "(b) at $(shifted_now) the app is left alone"
else fail "(b) the app opened at 17:19:42 was hidden or quit: $(tr '\n' ' ' < "$root/b.report")"; fi
"$xsession" shot "$shots/before-the-window.png"
if wait_for 25 gone "$opened"; then
    quit_at=$(shifted_now)
    if [[ $quit_at > 17:19:59.9 ]]; then pass "(b) the app was quit at $quit_at, when its window started again"
    else fail "(b) the app was quit at $quit_at, before its window"; fi
else
    fail "(b) the app still runs at $(shifted_now)"
    kill -KILL "$opened"
fi
wait "$opened" 2>/dev/null
sleep 0.5
"$xsession" shot "$shots/in-the-window.png"

# (c)
set_clock 17:10:00
open_app "$root/c.report"
sleep 1
running "$opened" || fail "(c) the app opened at 17:10 was quit"
set_clock 17:30:00
if wait_for 3 gone "$opened"; then pass "(c) set forward into the window, the app was quit at $(shifted_now)"
else fail "(c) the app still runs at $(shifted_now), in its window"; kill -KILL "$opened"; fi
wait "$opened" 2>/dev/null

end_program

# (d) and (e)
"$seed" session sessionapp 1 $(($(clock_at 17:33:00) / 1000)) || fail "cannot seed the session"
start_program
"$sessionapp" --pid --report "$root/e.report" &
session_app=$!
wait_for 3 reported "$root/e.report" mapped || fail "(e) the session's app did not map"
open_app "$root/d.report"
wait_for 3 reported "$root/d.report" iconic || fail "(d) the app opened at 17:33 was not hidden"
sleep 1 # the prompt has come up
click_from_centre 0 148 # "忽略限额"
sleep 0.6 # the ignore panel has opened, and the card grown about its centre
"$xsession" shot "$shots/ignore-options.png"
click_from_centre 0 38 # "忽略 1 分钟"
taken_ms=$(now_ms)
if wait_for 2 grep -q blockOverrideUntilMap "$XDG_CONFIG_HOME/Tarnwick/defaults.json"; then
    pass "(d) the override was taken at $(shifted_now)"
else
    fail "(d) no override was taken (see ignore-options.png)"
fi
sleep 1
set_clock 17:19:40
"$xsession" shot "$shots/after-the-set.png"
if wait_for 75 gone "$session_app"; then
    took=$(elapsed_s "$started_ms" "$(now_ms)")
    if ((${took%.*} >= 59 && ${took%.*} < 63)); then
        pass "(e) the session's app was quit at $(shifted_now), ${took} s after the start"
    else
        fail "(e) the session's app was quit ${took} s after the start, not a minute"
    fi
else
    fail "(e) the session's app still runs at $(shifted_now), past its minute"
    kill -KILL "$session_app"
fi
wait "$session_app" 2>/dev/null
if wait_for 75 gone "$opened"; then
    quit_at=$(shifted_now) took=$(elapsed_s "$taken_ms" "$(now_ms)")
    if ((${took%.*} >= 59 && ${took%.*} < 63)); then
        pass "(d) the app was quit at $quit_at, ${took} s after the override was taken"
    else
        fail "(d) the app was quit at $quit_at, ${took} s after the override was taken, not a minute"
    fi
else
    fail "(d) the app still runs at $(shifted_now), past the override's minute"
    kill -KILL "$opened"
fi
wait "$opened" 2>/dev/null
end_program

[[ -s "$root/program.out" ]] && fail "the program wrote: $(head -3 "$root/program.out")"
echo "screenshots in $shots"
exit $((failures > 0))
