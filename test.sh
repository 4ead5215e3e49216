#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup
./scripts/build
# Half the processors, at least two (most tests mostly wait): past that,
# more tests at once (the browsers above all) only slow each other down.
jobs=$(( $(nproc) / 2 )); [ "$jobs" -ge 2 ] || jobs=2
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 "$@"
