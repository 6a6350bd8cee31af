#!/usr/bin/env bash
# Renews the stored outputs of the bundled example (tests/reference/), which
# every test run compares its own runs with: the example run by tavo and
# tavo-beta in each water-quality mode, every file each run writes, its
# console, and a long log in its reduced form. Run it when a change of
# results is intended, then name the changed files in the commit message
# (docs/testing.md).
#
#   tools/renew_reference_outputs.sh BUILD_FOLDER
#
# BUILD_FOLDER is a build of this checkout with the tests (-DTAVO_TESTS=ON);
# the script builds nothing: build first. The runs are the reference-output
# tests themselves, told to write their outputs rather than compare them.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_FOLDER" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
tests="$build/tavo_tests"
if [ ! -x "$tests" ]; then
  echo "$tests not found: build the tests first (-DTAVO_TESTS=ON)" >&2
  exit 2
fi
# The runs take the example and the programs of the build's own checkout.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
if [ "$(cd "$source_dir" && pwd -P)" != "$(cd "$here" && pwd -P)" ]; then
  echo "$build is a build of $source_dir, not of $here" >&2
  exit 2
fi
reference="$here/tests/reference"
rm -rf "$reference"
mkdir -p "$reference"
TAVO_RENEW_REFERENCE_OUTPUTS="$reference" "$tests" --gtest_filter='BothProgramsEveryMode/ReferenceOutputs.*' \
  --gtest_brief=1
echo "wrote $(find "$reference" -type f | wc -l) files to $reference ($(du -sh "$reference" | cut -f1))"
if git -C "$here" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$here" status --short -- tests/reference
fi
