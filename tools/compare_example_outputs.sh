#!/usr/bin/env bash
# Runs a project with two builds of the programs and compares every file the
# runs write (output folder, working-folder check file and console), byte
# for byte. Used to show that a change of the code's shape, or a run on
# several threads, leaves every result as it was.
#
#   tools/compare_example_outputs.sh OLD_BUILD_DIR NEW_BUILD_DIR [options]
#
#   --threads N          run the new build on N threads (the old on one)
#   --large WRITER DAYS MODE
#                        instead of the bundled example, the large generated
#                        basin written by WRITER (build-bench/write_large_basin)
#                        for DAYS days in water-quality MODE ("none", "Basic",
#                        "Advanced: Single Layer", "Advanced: Multiple Layers")
#
# Each build folder must hold tavo and tavo-beta. Exits 0 when every file
# of both programs is identical (the console's line about the threads left
# out).
set -euo pipefail
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
shift 2
threads=1
writer=""
while [ $# -gt 0 ]; do
  case "$1" in
    --threads) threads=$2; shift 2 ;;
    --large) writer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); days=$3; mode=$4; shift 4 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for prog in tavo tavo-beta; do
  for side in old new; do
    bin=$([ "$side" = old ] && echo "$old" || echo "$new")
    n=$([ "$side" = old ] && echo 1 || echo "$threads")
    d="$work/$prog-$side"
    if [ -n "$writer" ]; then
      beta=$([ "$prog" = tavo-beta ] && echo --beta || true)
      "$writer" "$d" --days "$days" --mode "$mode" $beta >/dev/null
    else
      cp -r "$here/examples/basin" "$d"
      # The earlier build reads its reach point-source series as list records.
      if [ "$prog" = tavo-beta ]; then cp "$d/pointsource_reach_beta.csv" "$d/pointsource_reach.csv"; fi
    fi
    rm -rf "$d/output" && mkdir "$d/output"
    (cd "$d" && OMP_NUM_THREADS=$n "$bin/$prog" ./ >console.txt 2>&1; echo "exit $?" >>console.txt) || true
    # The console's line about the threads says how the count was set, which
    # differs by design; every other line must not.
    grep -v -E '^ [0-9]+ threads?, (set by OMP_NUM_THREADS|chosen from )' "$d/console.txt" >"$d/console.kept" || true
    mv "$d/console.kept" "$d/console.txt"
  done
  if diff -r "$work/$prog-old" "$work/$prog-new" >"$work/diff.txt"; then
    echo "$prog: $(find "$work/$prog-new" -type f | wc -l) files identical"
  else
    echo "$prog: outputs differ"; head -40 "$work/diff.txt"; status=1
  fi
done
exit $status
