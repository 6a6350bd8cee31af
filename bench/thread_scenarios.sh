#!/usr/bin/env bash
# Whole runs of the program under the conditions its users meet, timed with
# the shell's own clock, the two runs of a comparison taken in turn (A B A B
# ...) so that both see the same machine, with the ratio of each pair:
#
#   bench/thread_scenarios.sh BUILD SCENARIO [PAIRS]
#
# BUILD is a build folder holding tavo and write_large_basin (configure with
# -DTAVO_BENCH=ON). SCENARIO:
#   busy-example   eight busy processes hold the cores; the bundled example
#                  with the default thread count (A) against one thread (B)
#   busy-basin     the same for five days of the large generated basin
#   sixteen        sixteen copies of the example started at once, each with
#                  the default (A) against each with one thread (B); the time
#                  is that of the last copy to finish
#   idle-year      a year of the large basin without water quality, the
#                  default (A) against OMP_NUM_THREADS=8 (B); take it on a
#                  machine whose load average is below 1
#   busy-waits OTHER_BUILD
#                  eight busy processes; five days of the large basin at
#                  OMP_NUM_THREADS=8 with BUILD (A) against OTHER_BUILD (B),
#                  to compare two ways of waiting in the routing
#   idle-waits OTHER_BUILD
#                  the same on an idle machine, for sixty days
#   busy-routing OTHER_BUILD, idle-routing OTHER_BUILD
#                  the routing benchmark's network on 8 threads
#                  (reach_routing, BM_ReachRoutingOnThreads), with and
#                  without eight busy processes: the wall time of a step
#                  with BUILD (A) against OTHER_BUILD (B)
# PAIRS (default 3) is the number of A B pairs. Every run's console goes to
# the scratch folder, which is kept (its path is printed first).
set -euo pipefail

build=$(cd "${1:?build folder}" && pwd)
scenario=${2:?scenario}
shift 2
other=""
if [[ $scenario == *-waits || $scenario == *-routing ]]; then
    other=$(cd "${1:?second build folder}" && pwd)
    shift
fi
pairs=${1:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavo-threads.XXXXXX")
echo "scratch: $scratch; load average: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc)"

hogs=()
stop_hogs() {
    for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${hogs[@]}"; do wait "$pid" 2>/dev/null || true; done
    hogs=()
}
trap stop_hogs EXIT
start_hogs() {
    for _ in $(seq 1 "$(nproc)"); do
        sh -c 'while :; do :; done' &
        hogs+=($!)
    done
    sleep 2
}

example() {  # a fresh copy of the example in $1
    rm -rf "$1" && mkdir -p "$1" && cp -r "$here/examples/basin/." "$1/"
    rm -rf "$1/output" && mkdir "$1/output"
}
basin() {  # the large basin for $2 days in $1
    rm -rf "$1" && "$build/write_large_basin" "$1" --days "$2" --mode none >/dev/null
}

# Wall seconds of one run: $1 folder, $2 program, $3 thread setting ("" for
# the default), $4 console file.
run_once() {
    local start end
    start=$EPOCHREALTIME
    if [[ -z $3 ]]; then
        (cd "$1" && env -u OMP_NUM_THREADS "$2" ./ >"$4" 2>&1)
    else
        (cd "$1" && OMP_NUM_THREADS=$3 "$2" ./ >"$4" 2>&1)
    fi
    end=$EPOCHREALTIME
    echo "$end - $start" | bc -l
}

# Wall seconds of sixteen copies of the example at once: $1 thread setting.
run_sixteen() {
    local start end pids=()
    start=$EPOCHREALTIME
    for k in $(seq 1 16); do
        if [[ -z $1 ]]; then
            (cd "$scratch/copy$k" && env -u OMP_NUM_THREADS "$build/tavo" ./ >"$scratch/copy$k.console" 2>&1) &
        else
            (cd "$scratch/copy$k" && OMP_NUM_THREADS=$1 "$build/tavo" ./ >"$scratch/copy$k.console" 2>&1) &
        fi
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
    end=$EPOCHREALTIME
    echo "$end - $start" | bc -l
}

ratios=()
# Pairs of runs of the project in $scratch/run: $1 A's thread setting, $2
# B's, $3 B's build folder (the build's own when not given).
compare_runs() {
    local a b
    for p in $(seq 1 "$pairs"); do
        a=$(run_once "$scratch/run" "$build/tavo" "$1" "$scratch/a$p.console")
        b=$(run_once "$scratch/run" "${3:-$build}/tavo" "$2" "$scratch/b$p.console")
        report "$p" "$a" "$b"
    done
}
report() {  # $1 pair, $2 A seconds, $3 B seconds
    local r
    r=$(echo "$2 / $3" | bc -l)
    ratios+=("$r")
    printf 'pair %d: A %.2f s, B %.2f s, A/B %.2f (load %s)\n' "$1" "$2" "$3" "$r" "$(cut -d' ' -f1 /proc/loadavg)"
}

case $scenario in
busy-example | busy-basin)
    if [[ $scenario == busy-example ]]; then example "$scratch/run"; else basin "$scratch/run" 5; fi
    echo "A: default thread count; B: OMP_NUM_THREADS=1; $(nproc) busy processes"
    start_hogs
    compare_runs "" 1
    grep -h ' thread' "$scratch/a1.console" | head -1
    ;;
sixteen)
    for k in $(seq 1 16); do example "$scratch/copy$k"; done
    echo "A: sixteen copies with the default thread count; B: sixteen with OMP_NUM_THREADS=1"
    for p in $(seq 1 "$pairs"); do
        a=$(run_sixteen "")
        b=$(run_sixteen 1)
        report "$p" "$a" "$b"
    done
    ;;
idle-year)
    basin "$scratch/run" 365
    echo "A: default thread count; B: OMP_NUM_THREADS=8"
    compare_runs "" 8
    grep -h ' thread' "$scratch/a1.console" | head -1
    ;;
busy-waits | idle-waits)
    days=5
    [[ $scenario == idle-waits ]] && days=60
    basin "$scratch/run" "$days"
    echo "A: $build/tavo; B: $other/tavo; OMP_NUM_THREADS=8, $days days"
    [[ $scenario == busy-waits ]] && start_hogs
    compare_runs 8 8 "$other"
    ;;
busy-routing | idle-routing)
    echo "A: $build/reach_routing; B: $other/reach_routing; OMP_NUM_THREADS=8; seconds per routing step"
    [[ $scenario == busy-routing ]] && start_hogs
    step_time() {  # $1 build: wall seconds of a step of the benchmark
        OMP_NUM_THREADS=8 "$1/reach_routing" --benchmark_filter=BM_ReachRoutingOnThreads \
            --benchmark_min_time=2 --benchmark_format=csv 2>/dev/null |
            awk -F, '/BM_ReachRoutingOnThreads/ {print $3 / 1e3}'
    }
    for p in $(seq 1 "$pairs"); do
        report "$p" "$(step_time "$build")" "$(step_time "$other")"
    done
    ;;
*)
    echo "unknown scenario: $scenario" >&2
    exit 2
    ;;
esac
printf '%s\n' "${ratios[@]}" | sort -g | awk '{r[NR] = $1} END {printf "median A/B %.2f of %d pairs\n", r[int((NR + 1) / 2)], NR}'
