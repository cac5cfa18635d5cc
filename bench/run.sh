#!/usr/bin/env bash
# Runs the conversion benchmarks against a build folder: bench/run.sh <build folder>
set -euo pipefail
here=$(dirname "$0")
"$here/extract.sh" "${1:?usage: $0 <build folder>}"
"$here/rebuild.sh" "$1"
