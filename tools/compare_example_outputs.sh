#!/usr/bin/env bash
# Runs the bundled example with two builds of the programs and compares
# every file the runs write (output folder, working-folder check file and
# console), byte for byte. Used to show that a change of the code's shape
# leaves every result as it was.
#
#   tools/compare_example_outputs.sh OLD_BUILD_DIR NEW_BUILD_DIR
#
# Each build folder must hold tavo and tavo-beta. Exits 0 when every file
# of both programs is identical.
set -euo pipefail
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for prog in tavo tavo-beta; do
  for side in old new; do
    bin=$([ "$side" = old ] && echo "$old" || echo "$new")
    d="$work/$prog-$side"
    cp -r "$here/examples/basin" "$d"
    # The earlier build reads its reach point-source series as list records.
    if [ "$prog" = tavo-beta ]; then cp "$d/pointsource_reach_beta.csv" "$d/pointsource_reach.csv"; fi
    rm -rf "$d/output" && mkdir "$d/output"
    (cd "$d" && "$bin/$prog" ./ >console.txt 2>&1; echo "exit $?" >>console.txt) || true
  done
  if diff -r "$work/$prog-old" "$work/$prog-new" >"$work/diff.txt"; then
    echo "$prog: $(find "$work/$prog-new" -type f | wc -l) files identical"
  else
    echo "$prog: outputs differ"; head -40 "$work/diff.txt"; status=1
  fi
done
exit $status
