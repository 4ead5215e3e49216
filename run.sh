#!/usr/bin/env bash
# Sets up the machine, builds, and starts the program with tolvarinda.ini.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup
./scripts/build
exec ./build/tolvarinda "${1:-tolvarinda.ini}"
