#!/usr/bin/env bash
# Start-up time and memory of kavlotrimesk beside a GTK calculator
# (galculator), on X11 and on Wayland.
#
#   bash bench/startup/run.sh <build-dir>
#
# Starts its own Xvfb (on a free display), its own headless weston (on a
# socket of its own, with its timeline recorded by weston-debug) and its own
# session bus, then runs both programs on both, interleaved through
# startup_probe: WARMUPS rounds that are thrown away, then RUNS counted rounds
# (2 and 15 unless set in the environment). Prints medians, min–max and the
# ratios of kavlotrimesk to galculator and of Wayland to X11. Only ratios from
# one run mean much: the machine is shared, so absolute figures move.
set -euo pipefail

build=${1:?usage: run.sh <build-dir>}
build=$(cd "$build" && pwd)
probe=$build/bench/startup/startup_probe
program=${KAVLO_PROGRAM:-$build/src/kavlotrimesk}
warmups=${WARMUPS:-2}
runs=${RUNS:-15}
# Name, command, and whether it runs on Wayland.
names=(kavlotrimesk galculator kavlotrimesk-wl galculator-wl)
commands=("$program" galculator "$program" galculator)
wayland=(no no yes yes)
ratios=("kavlotrimesk galculator" "kavlotrimesk-wl galculator-wl" "kavlotrimesk-wl kavlotrimesk")

for needed in "$probe" "$program"; do
    [ -x "$needed" ] || { echo "run.sh: $needed is missing: build it first" >&2; exit 1; }
done
for needed in Xvfb dbus-daemon galculator weston weston-debug; do
    command -v "$needed" >/dev/null || { echo "run.sh: $needed is missing (scripts/deps)" >&2; exit 1; }
done

work=$(mktemp -d)
started=()

# Ends what we started, newest first, each by its PID: SIGTERM, then SIGKILL.
cleanup() {
    local i pid
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        pid=${started[i]}
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to 10 s for a started server to write its first line into $1.
first_line() {
    for _ in $(seq 100); do
        if [ -s "$1" ]; then head -n 1 "$1"; return 0; fi
        sleep 0.1
    done
    echo "run.sh: $2 did not start" >&2
    return 1
}

start_servers() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    started+=($!)
    local display bus
    display=$(first_line "$work/display" Xvfb)
    export DISPLAY=:$display
    # A session bus of our own: without one GTK would autolaunch a bus (and the
    # accessibility bus with it) that outlives this script.
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
    started+=($!)
    bus=$(first_line "$work/bus" dbus-daemon)
    export DBUS_SESSION_BUS_ADDRESS=$bus
    # As in a desktop session, and private: the compositor's socket goes there.
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime

    # weston without an input method or a panel: nothing but the programs.
    printf '[input-method]\npath=\n[shell]\npanel-position=none\n' >"$work/weston.ini"
    socket=kavlo-bench
    weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
        --config="$work/weston.ini" --socket=$socket >"$work/weston.log" 2>&1 &
    started+=($!)
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "run.sh: weston did not start" >&2; exit 1; }
    WAYLAND_DISPLAY=$socket weston-debug timeline >"$work/timeline" 2>>"$work/weston.log" &
    started+=($!)
}

# One probe run of program $1; appends its figures to $work/$1 when $2 is "count".
probe_once() {
    local index=$1 line
    local run=(env -u WAYLAND_DISPLAY "$probe" --)
    if [ "${wayland[index]}" = yes ]; then
        run=(env -u DISPLAY WAYLAND_DISPLAY=$socket
             "$probe" --wayland-timeline "$work/timeline" --)
    fi
    if ! line=$("${run[@]}" "${commands[index]}" 2>>"$work/programs.log"); then
        echo "run.sh: ${names[index]} failed; its last output:" >&2
        tail -n 20 "$work/programs.log" >&2
        exit 1
    fi
    [ "$2" = count ] && echo "$line" >>"$work/${names[index]}"
    return 0
}

# Prints "median min max" of field $2 (frame_ms, pss_kib, …) in file $1, divided by $3.
stats() {
    sed -n "s/.*\\b$2=\\([0-9.]*\\).*/\\1/p" "$1" | sort -g |
        awk -v scale="$3" '{ v[NR] = $1 / scale }
            END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                  printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'
}

print_table() {
    # The first frame, not the map: an X window maps before it is drawn.
    local name frame low high pss rss
    printf '\n%-24s %10s %15s %9s %9s\n' program "frame ms" "min–max" "PSS MiB" "RSS MiB"
    for name in "${names[@]}"; do
        read -r frame low high < <(stats "$work/$name" frame_ms 1)
        read -r pss _ _ < <(stats "$work/$name" pss_kib 1024)
        read -r rss _ _ < <(stats "$work/$name" rss_kib 1024)
        printf '%-24s %10s %15s %9s %9s\n' "$name" "$frame" "$low–$high" "$pss" "$rss"
        echo "$frame $pss $rss" >"$work/$name.median"
    done
    echo
    local pair
    for pair in "${ratios[@]}"; do
        set -- $pair
        cat "$work/$1.median" "$work/$2.median" | tr '\n' ' ' |
            awk -v pair="$1 / $2" '{ printf "%-40s first frame ×%.2f   PSS ×%.2f   RSS ×%.2f\n",
                                        pair, $1 / $4, $2 / $5, $3 / $6 }'
    done
}

start_servers
echo "display $DISPLAY, Wayland socket $socket; $warmups warm-up and $runs counted rounds of: ${names[*]}"
for ((round = 1; round <= warmups + runs; round++)); do
    for index in "${!names[@]}"; do
        if ((round > warmups)); then probe_once "$index" count; else probe_once "$index" warm; fi
    done
    printf '.'
done
echo
print_table
