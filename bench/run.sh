#!/usr/bin/env bash
# Runs the benchmarks (conversion tools, then the strip and undo ring) against a build folder: bench/run.sh <build folder>
set -euo pipefail
here=$(dirname "$0")
"$here/extract.sh" "${1:?usage: $0 <build folder>}"
"$here/rebuild.sh" "$1"
"$1/bench/gui/strip_bench"
