# What the end-to-end checks share: counting failures, clocks and waits, and whether a process runs. Sourced.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_for() { # <seconds> <command...>: true as soon as the command is, false once the seconds have passed
    local until=$(($(now_ms) + $1 * 1000)); shift
    while (($(now_ms) < until)); do "$@" && return 0; sleep 0.05; done
    return 1
}
running() { kill -0 "$1" 2>/dev/null; }
gone() { ! running "$1"; }
