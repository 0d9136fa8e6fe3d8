#!/usr/bin/env bash
# How the program quits real apps, end to end, on a virtual X server in private folders. The apps are copies of a
# small X client (xdesktopapp) that this script starts itself, as a shell would, each under a desktop entry of its
# own, each answering the close request its own way:
#  (a) it exits: it ends by the close request, status 0, never signalled;
#  (b) it asks whether to save and stays: still running after the grace, never signalled; its question stays in sight
#      for the grace, then, as a block follows the quit, the app is hidden with it (under openbox; with no window
#      manager nothing can hide it and it stays on screen);
#  (c) it unmaps its window and runs on (a tray): SIGTERM after the grace;
#  (d) it has no window: SIGTERM at once;
#  (e) its window takes no WM_DELETE_WINDOW: SIGTERM at once, no close request.
# Each is quit by the start-up sweep (blocked by a rule, running before the program starts; with _NET_WM_PID) and by
# a timed quit on the real clock (started from a shell while the program runs; without _NET_WM_PID; the time zone is
# set so that a minute starts a few seconds after the program), with openbox and with no window manager. Under openbox, also: a blocked app without _NET_WM_PID started 10 times in a row (the
# server hands each the window id of the one before) is hidden every time; a blocked app's hidden window that takes
# no focus, brought back by a taskbar (_NET_ACTIVE_WINDOW) or a plain map, is hidden again with the prompt; a blocked
# editor whose user answers its question with "cancel" is hidden with the prompt within a second; one that takes a
# second close request as "quit without saving" (as xedit does) is asked once and keeps running, its work intact,
# through a second rule's start and through a start of the program again, though a named pipe stood where the
# program keeps the memory of whom it asked.
# The times from the quit's moment (the program's start for the sweep, the minute for the timed quit) to the close
# request and to the end are printed.
# Usage (inside xvfb-run, from tests/run-isolated):
#   quit.sh <tarnwick> <xsession> <xdesktopapp> <supervisionseed> <screenshot folder>
set -uo pipefail
tarnwick=$1 xsession=$2 desktopapp=$3 seed=$4 shots=$5
mkdir -p "$shots"
root=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-quit.XXXXXX")
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$root"' EXIT
source "$(dirname "$0")/checks.sh"
reported() { grep -q "^$2 " "$1" 2>/dev/null; }
# The time of the last report of an event, and of the nth one.
at() { sed -n "s/^$2 \([0-9]*\)$/\1/p" "$1" | tail -1; }
count_of() { grep -c "^$2 " "$1" 2>/dev/null; }
program_in_front() { [[ $("$xsession" active-pid) == "$1" ]]; }
since() { # <ms or nothing> <moment>: "<n> ms" after the moment, or "none"
    [[ -n $1 ]] && echo "$(($1 - $2)) ms" || echo none
}

grace_ms=8000 # the program's grace after a close request

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE GIO_LAUNCHED_DESKTOP_FILE GIO_LAUNCHED_DESKTOP_FILE_PID TZ

kinds="exits asks tray windowless nodelete"
options_of() {
    case $1 in
    exits) echo "--on-close exit" ;;
    asks) echo "--on-close ask" ;;
    tray) echo "--on-close withdraw" ;;
    windowless) echo "--no-window" ;;
    nodelete) echo "--no-delete" ;;
    esac
}
label_of() {
    case $1 in
    exits) echo "(a) exits on close" ;;
    asks) echo "(b) asks to save" ;;
    tray) echo "(c) goes to a tray" ;;
    windowless) echo "(d) windowless" ;;
    nodelete) echo "(e) no WM_DELETE_WINDOW" ;;
    esac
}

fresh_home() { # <name>: private HOME and XDG folders, with the apps' entries
    local h="$root/$1"
    mkdir -p "$h/home" "$h/data" "$h/config" "$h/runtime" "$h/apps" "$h/bin" "$h/reports"
    chmod 700 "$h/runtime"
    export HOME="$h/home" XDG_DATA_HOME="$h/data" XDG_CONFIG_HOME="$h/config" XDG_RUNTIME_DIR="$h/runtime"
    export XDG_DATA_DIRS="$h/no-data-dirs" TARNWICK_APP_DIRS="$h/apps"
    bin="$h/bin" reports="$h/reports"
    local app
    for app in $kinds xlogo clock bystander declines again; do
        cp "$desktopapp" "$bin/$app" # an executable of its own, which only its entry runs
        printf '[Desktop Entry]\nType=Application\nName=应用 %s\nExec=%s\n' "$app" "$bin/$app" > "$TARNWICK_APP_DIRS/$app.desktop"
    done
}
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
    [[ -s $1 ]] && fail "the program wrote: $(head -3 "$1")"
}
declare -A pids
start_apps() { # [--pid]: the five apps, each with its report; waits until the windowed ones are mapped
    local kind
    for kind in $kinds; do
        rm -f "$reports/$kind"
        # shellcheck disable=SC2046
        "$bin/$kind" "$@" $(options_of $kind) --report "$reports/$kind" &
        pids[$kind]=$!
    done
    for kind in exits asks tray nodelete; do
        wait_for 5 reported "$reports/$kind" mapped || fail "$(label_of $kind): its window never mapped"
    done
}
# Checks what each app did after the quit at <moment> (ms), under <setting>, and prints the times.
check_apps() { # <moment> <setting> <name>
    local moment=$1 setting=$2 name=$3 kind report pid status
    # The grace, and a little more, for the one that goes to a tray.
    wait_for $(((grace_ms + 4000) / 1000)) gone "${pids[tray]}"
    sleep 1 # the app that asks stays past the grace
    for kind in $kinds; do
        report="$reports/$kind" pid=${pids[$kind]}
        local label="$(label_of $kind), $setting"
        local close=$(at "$report" close) exited=$(at "$report" exit)
        # "signal <number> <ms>": the time of a SIGTERM, and whether any signal came.
        local signal=$(sed -n 's/^signal 15 \([0-9]*\)$/\1/p' "$report" | tail -1) signalled=
        reported "$report" signal && signalled=yes
        local end=${exited:-$signal}
        local times="close request $(since "$close" $moment), end $(since "$end" $moment)"
        case $kind in
        exits)
            if gone $pid; then wait $pid; status=$?; else status=running; fi
            [[ -n $close && -n $exited && -z $signalled && $status == 0 ]] \
                && pass "$label: ended by the close request with status 0, not signalled ($times)" \
                || fail "$label: status $status ($times; $(tr '\n' ' ' < "$report"))"
            ;;
        asks)
            local question=$(at "$report" question) hidden=$(at "$report" iconic) asked=$(count_of "$report" close)
            # Its question unmaps only when the block hides it with the app (below).
            local unmapped=$(at "$report" question-unmapped)
            if running $pid && [[ -n $close && -n $question && -z $signalled && $asked == 1 ]] \
                && { [[ -z $unmapped ]] || ((unmapped - close >= grace_ms - 100)); }; then
                pass "$label: still running $(($(now_ms) - moment)) ms on, asked once, its question shown $((question - moment)) ms after the quit, not signalled ($times)"
            else
                fail "$label: $(running $pid && echo running || echo gone), asked $asked times ($times; $(tr '\n' ' ' < "$report"))"
            fi
            # The question stays in sight for the grace; then the block hides the app with it, where a window
            # manager can.
            if ((wm_runs)); then
                [[ -n $hidden ]] && ((hidden - close >= grace_ms - 100)) \
                    && pass "$label: hidden with its question $((hidden - close)) ms after the close request" \
                    || fail "$label: hidden at ${hidden:-never} ($(tr '\n' ' ' < "$report"))"
            else
                [[ -z $hidden ]] && ! reported "$report" question-iconic \
                    && pass "$label: no window manager, so left on screen" \
                    || fail "$label: hidden with no window manager ($(tr '\n' ' ' < "$report"))"
            fi
            "$xsession" shot "$shots/question-$name.png"
            kill -KILL $pid; wait $pid 2>/dev/null
            ;;
        tray)
            local withdrawn=$(at "$report" withdrawn)
            if gone $pid; then wait $pid; status=$?; else status=running; fi
            times="close request $(since "$close" $moment), SIGTERM $(since "$signal" $moment)"
            [[ -n $close && -n $withdrawn && -n $signal && $status == 143 ]] \
                && (((signal - close) >= grace_ms - 100)) \
                && pass "$label: SIGTERM $((signal - close)) ms after the close request ($times)" \
                || fail "$label: status $status ($times; $(tr '\n' ' ' < "$report"))"
            ;;
        windowless | nodelete)
            if gone $pid; then wait $pid; status=$?; else status=running; fi
            [[ -z $close && -n $signal && $status == 143 ]] && (((signal - moment) < 2000)) \
                && pass "$label: SIGTERM at once, $((signal - moment)) ms after the quit, no close request" \
                || fail "$label: status $status (close ${close:-none}, SIGTERM ${signal:-none}; $(tr '\n' ' ' < "$report"))"
            ;;
        esac
        running $pid && { kill -KILL $pid; wait $pid 2>/dev/null; }
    done
}

sweep() { # <name> <setting>: blocked apps running before the program starts
    fresh_home "sweep-$1"
    local kind
    for kind in $kinds; do "$seed" block $kind || fail "cannot seed the rules"; done
    start_apps --pid
    start_program "$root/sweep-$1.out"
    check_apps $started_ms "start-up sweep, $2, with _NET_WM_PID" "sweep-$1"
    stop_program "$root/sweep-$1.out"
}

timed_quit() { # <name> <setting>: a timed quit (with a block after it) of apps that run when it comes
    fresh_home "timed-$1"
    # Local time runs <offset> seconds ahead of UTC, so that a minute starts <lead> seconds from now.
    local lead=12 quit_s offset minute
    quit_s=$(($(date +%s) + lead))
    offset=$(((60 - quit_s % 60) % 60))
    minute=$((((quit_s + offset) / 60) % 1440))
    "$seed" plan $minute 30 $kinds || fail "cannot seed the plan"
    TZ="QQQ-0:00:$offset" start_program "$root/timed-$1.out"
    start_apps
    local until_quit=$((quit_s * 1000 - $(now_ms)))
    ((until_quit > 1000)) || fail "the program took too long to start for the timed quit"
    sleep $((until_quit / 1000 + 1))
    check_apps $((quit_s * 1000)) "timed quit, $2, without _NET_WM_PID" "timed-$1"
    stop_program "$root/timed-$1.out"
}

restarts() { # a blocked app without _NET_WM_PID, started 10 times in a row, hidden each time
    fresh_home restarts
    "$seed" block xlogo || fail "cannot seed the rule"
    start_program "$root/restarts.out"
    sleep 1.5 # the first scan
    local i hidden=0 ids=() times=() report app
    for ((i = 1; i <= 10; ++i)); do
        report="$reports/xlogo-$i"
        "$bin/xlogo" --report "$report" &
        app=$!
        if wait_for 3 reported "$report" iconic && wait_for 1 bash -c "(( \$(grep -c '^state-change ' '$report') >= 2 ))"; then
            hidden=$((hidden + 1))
            # From WM_STATE normal (managed and mapped) to iconic, in the server's time.
            local changes=($(sed -n 's/^state-change \([0-9]*\) .*/\1/p' "$report"))
            times+=($((changes[1] - changes[0])))
        else
            times+=(never)
        fi
        ids+=($(sed -n 's/^window \([0-9]*\) .*/\1/p' "$report"))
        kill -TERM $app; wait $app 2>/dev/null
    done
    local distinct=$(printf '%s\n' "${ids[@]}" | sort -u | wc -l)
    ((hidden == 10)) && pass "restarted 10 times without _NET_WM_PID ($distinct window ids): hidden every time, after ${times[*]} ms" \
        || fail "restarted 10 times without _NET_WM_PID ($distinct window ids): hidden $hidden times (${times[*]})"
    ((distinct < 10)) || echo "note: the server gave every restart a new window id, so no id was reused"
    stop_program "$root/restarts.out"
}

restores() { # a blocked app's hidden window that takes no focus, brought back: hidden again, with the prompt
    fresh_home restores
    "$seed" block clock || fail "cannot seed the rule"
    start_program "$root/restores.out"
    sleep 1.5
    local report="$reports/clock" window way n
    "$bin/clock" --no-focus --report "$report" &
    local clock=$!
    wait_for 3 reported "$report" iconic || fail "the clock-like app was not hidden when it started"
    window=$(sed -n 's/^window \([0-9]*\) .*/\1/p' "$report")
    for way in activate map; do
        sleep 2.2 # past the prompt's throttle
        "$bin/bystander" --pid --report "$reports/bystander-$way" &
        local bystander=$!
        wait_for 5 program_in_front $bystander || echo "note: the bystander app did not come to the front"
        local before=$(count_of "$report" state-change) shown=$(count_of "$report" shown)
        "$desktopapp" $way $window
        # Back on screen (mapped, WM_STATE normal), then hidden again (unmapped, WM_STATE iconic): two changes of
        # WM_STATE, whose server times tell how long it stayed.
        if wait_for 3 bash -c "(( \$(grep -c '^state-change ' '$report') >= $before + 2 && \$(grep -c '^shown ' '$report') > $shown ))" \
            && wait_for 1 bash -c "[[ \$(grep -E '^(shown|unmapped) ' '$report' | tail -1) == unmapped* ]]"; then
            local came=$(sed -n 's/^state-change \([0-9]*\) .*/\1/p' "$report" | sed -n "$((before + 1))p")
            local went=$(sed -n 's/^state-change \([0-9]*\) .*/\1/p' "$report" | sed -n "$((before + 2))p")
            pass "restored by $way: hidden again $((went - came)) ms after it came back"
        else
            fail "restored by $way: still on screen ($(tr '\n' ' ' < "$report"))"
        fi
        wait_for 2 program_in_front "$program" && pass "restored by $way: the prompt shows" \
            || fail "restored by $way: the program did not come forward with its prompt"
        "$xsession" shot "$shots/restored-by-$way.png"
        kill -TERM $bystander; wait $bystander 2>/dev/null
    done
    running $clock && pass "the restored app is left running" || fail "the restored app was quit"
    kill -TERM $clock; wait $clock 2>/dev/null
    stop_program "$root/restores.out"
}

declines() { # under openbox: blocked apps that stay after the close request
    fresh_home declines
    # Local time runs <offset> seconds ahead of UTC, so that a second rule on "again" starts <lead> seconds from now,
    # after the grace of the first close request.
    local lead=14 start_s offset minute
    start_s=$(($(date +%s) + lead))
    offset=$(((60 - start_s % 60) % 60))
    minute=$((((start_s + offset) / 60) % 1440))
    { "$seed" block declines && "$seed" block again && "$seed" block again $minute $(((minute + 30) % 1440)); } \
        || fail "cannot seed the rules"
    # A named pipe where the memory of the asked apps goes: the program's own file takes its place, so the start
    # again below still remembers.
    mkfifo "$XDG_RUNTIME_DIR/tarnwick-asked.json"
    local declines="$reports/declines" again="$reports/again"
    "$bin/declines" --pid --on-close ask --decline-after 2000 --report "$declines" &
    local declining=$!
    "$bin/again" --pid --on-close quit-again --report "$again" &
    local keeping=$!
    wait_for 5 reported "$declines" mapped && wait_for 5 reported "$again" mapped || fail "the editors never mapped"
    TZ="QQQ-0:00:$offset" start_program "$root/declines.out"

    # The start-up sweep asks both. The user cancels the first one's question 2 s after it shows.
    if wait_for 6 reported "$declines" declined && wait_for 2 reported "$declines" iconic; then
        local declined=$(at "$declines" declined) hidden=$(at "$declines" iconic) question=$(at "$declines" question)
        ((hidden > declined)) && ((hidden - declined < 1000)) && ! reported "$declines" question-iconic \
            && pass "declined in a block: its question in sight $((declined - question)) ms, the app hidden $((hidden - declined)) ms after the question went" \
            || fail "declined in a block: question $question, declined $declined, hidden $hidden ($(tr '\n' ' ' < "$declines"))"
    else
        fail "declined in a block: not hidden ($(tr '\n' ' ' < "$declines"))"
    fi
    wait_for 2 program_in_front "$program" && pass "declined in a block: the prompt shows" \
        || fail "declined in a block: the program did not come forward with its prompt"
    sleep 0.5 # the prompt fades in
    "$xsession" shot "$shots/declined.png"
    running $declining && pass "declined in a block: still running" || fail "declined in a block: it ended"

    # The second one says its work is unsaved and stays: hidden quietly when the grace ends.
    if wait_for $(((grace_ms + 3000) / 1000)) reported "$again" iconic; then
        local close=$(at "$again" close) hidden=$(at "$again" iconic)
        ((hidden - close >= grace_ms - 100)) \
            && pass "kept its window after the close request: hidden $((hidden - close)) ms after it" \
            || fail "kept its window: hidden $((hidden - close)) ms after the close request, within the grace"
    else
        fail "kept its window: never hidden ($(tr '\n' ' ' < "$again"))"
    fi
    # A second rule's start sweeps the blocked apps: no second request.
    local until_start=$((start_s * 1000 - $(now_ms)))
    ((until_start > 0)) && sleep $((until_start / 1000 + 2))
    running $keeping && [[ $(count_of "$again" close) == 1 ]] && ! reported "$again" lost \
        && pass "through a second rule's start: asked once, still running, its work intact" \
        || fail "through a second rule's start: asked $(count_of "$again" close) times ($(tr '\n' ' ' < "$again"))"
    # The program started again remembers what it asked.
    stop_program "$root/declines.out"
    [[ -f $XDG_RUNTIME_DIR/tarnwick-asked.json && ! -p $XDG_RUNTIME_DIR/tarnwick-asked.json ]] \
        && pass "the named pipe in the asked memory's place was replaced by the program's file" \
        || fail "the asked memory's place: $(ls -l "$XDG_RUNTIME_DIR/tarnwick-asked.json" 2>&1)"
    TZ="QQQ-0:00:$offset" start_program "$root/declines-again.out"
    sleep 2
    running $keeping && running $declining && [[ $(count_of "$again" close) == 1 && $(count_of "$declines" close) == 1 ]] \
        && ! reported "$again" lost \
        && pass "through a start of the program again: neither asked again, both running, the work intact" \
        || fail "through a start of the program again: asked $(count_of "$again" close) and $(count_of "$declines" close) times ($(tr '\n' ' ' < "$again"))"
    stop_program "$root/declines-again.out"
    kill -TERM $declining $keeping; wait $declining $keeping 2>/dev/null
}

# Its theme comes with the package; the private folders have none.
XDG_DATA_DIRS=/usr/local/share:/usr/share openbox --sm-disable > "$root/openbox.log" 2>&1 &
wm=$!
sleep 1
running $wm || fail "openbox did not start: $(cat "$root/openbox.log")"
wm_runs=1
sweep openbox openbox
timed_quit openbox openbox
restarts
restores
declines
kill -TERM $wm; wait $wm 2>/dev/null
wm_runs=0

sweep no-wm "no window manager"
timed_quit no-wm "no window manager"

echo "screenshots in $shots"
exit $((failures > 0))
