#!/usr/bin/env bash
# Makes the load runs' databases once: the program makes the three with the
# schema and the demo set, then the main one is filled to a realistic size
# (bench/load/fill.sh). Kept in build/bench-load/template (data/*.fdb), or in
# $BENCH_TEMPLATE when set; made again only when the db/ scripts or the fill
# changed. Expects build/tolvarinda built (or $BENCH_BUILD/tolvarinda).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${BENCH_BUILD:-build}" && pwd)
template=${BENCH_TEMPLATE:-$build/bench-load/template}
version=$(cat db/*.sql db/*.py bench/load/make_template.sh bench/load/fill.sh | sha1sum | cut -d' ' -f1)
[ "$(cat "$template/ready" 2>/dev/null)" = "$version" ] && exit 0
echo "making the databases (once) ..."
rm -rf "$template"
mkdir -p "$template"
TOLV_DADOS_PASTA=$template/data "$build/tolvarinda" --check tolvarinda.ini >"$template/check.log" 2>&1
# Through the template's private engine root, as the program opened them.
FIREBIRD=$template/data/engine FIREBIRD_LOCK=$template/data/engine/lock ISC_USER=SYSDBA \
  ./bench/load/fill.sh "$template/data/tolvarinda.fdb" "$template"
echo "$version" >"$template/ready"
