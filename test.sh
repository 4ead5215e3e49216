#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup
./scripts/build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600 "$@"
