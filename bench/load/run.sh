#!/usr/bin/env bash
# Load run against the real program: builds, makes the three databases with
# the program and fills them to a realistic size (once; kept in
# build/bench-load/template), starts tolvarinda on a fresh copy of them, runs
# bench_load against it and stops the program.
#
#   bench/load/run.sh [sessions] [active seconds] [think seconds] [more bench_load options]
#   bench/load/run.sh 500 60 2 --workers 96
#
# Installs Debian's nginx when missing (only for the static-file comparison).
# BENCH_LOAD_CPUS=0,1 runs the program on those processors only (taskset), with as
# many server threads.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
sessions=${1:-100}
duration=${2:-60}
think=${3:-2}
shift $(($# < 3 ? $# : 3))

if [ ! -x /usr/sbin/nginx ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends nginx-light ||
    { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends nginx-light; }
fi
./scripts/build >/dev/null

work=$root/build/bench-load
template=$work/template
./bench/load/make_template.sh

run=$work/run
rm -rf "$run"
mkdir -p "$run/data"
cp "$template"/data/*.fdb "$run/data/"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"

pin=()
threads=0
if [ -n "${BENCH_LOAD_CPUS:-}" ]; then
  pin=(taskset -c "$BENCH_LOAD_CPUS")
  threads=$(taskset -c "$BENCH_LOAD_CPUS" nproc)
fi
TOLV_DADOS_PASTA=$run/data TOLV_SERVIDOR_PORTA=$port TOLV_SERVIDOR_THREADS=$threads "${pin[@]}" ./build/tolvarinda tolvarinda.ini >"$run/server.log" 2>&1 &
pid=$!
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 1 300); do
  (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { cat "$run/server.log"; exit 1; }
  sleep 0.1
done

./build/bench/bench_load --port "$port" --server-pid "$pid" \
  --database "$run/data/tolvarinda.fdb" --log-database "$run/data/tolvarinda_log.fdb" \
  --photo-database "$run/data/tolvarinda_fotos.fdb" \
  --sessions "$sessions" --duration "$duration" --think "$think" \
  --bench-web ./build/bench/bench_web "$@"
