#!/usr/bin/env bash
# Runs the web load driver; installs Debian's nginx (only for the comparison)
# when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x /usr/sbin/nginx ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends nginx-light || { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends nginx-light; }
fi
./scripts/build
exec ./build/bench/bench_web "${1:-3}" "${2:-0}" "${3:-5}" ${4:-}
