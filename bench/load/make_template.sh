#!/usr/bin/env bash
# Makes the load runs' databases once: the program makes the three with the
# schema and the demo set, then they are filled to a realistic size. Kept in
# build/bench-load/template (data/*.fdb), or in $BENCH_TEMPLATE when set; made
# again only when the db/ scripts changed. Expects build/tolvarinda built (or
# $BENCH_BUILD/tolvarinda).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${BENCH_BUILD:-build}" && pwd)
template=${BENCH_TEMPLATE:-$build/bench-load/template}
version=$(cat db/*.sql db/*.py bench/load/make_template.sh | sha1sum | cut -d' ' -f1)
[ "$(cat "$template/ready" 2>/dev/null)" = "$version" ] && exit 0
isql() {  # isql on an embedded database of the template, through its private engine root
  FIREBIRD=$template/data/engine FIREBIRD_LOCK=$template/data/engine/lock ISC_USER=SYSDBA isql-fb -q -ch UTF8 "$@"
}
gfix() {
  FIREBIRD=$template/data/engine FIREBIRD_LOCK=$template/data/engine/lock ISC_USER=SYSDBA command gfix "$@"
}
echo "making the databases (once) ..."
rm -rf "$template"
mkdir -p "$template"
TOLV_DADOS_PASTA=$template/data "$build/tolvarinda" --check tolvarinda.ini >"$template/check.log" 2>&1
python3 db/generate_large.py >"$template/large.sql"
python3 db/generate_inspection.py --measures 10000 >"$template/inspection.sql"
# Forced writes make every page the load pushes out of the cache a
# synchronous write: the load takes hours. Written at the end, then forced again.
gfix -write async "$template/data/tolvarinda.fdb"
# Indexes no constraint owns (the lists' orders have many) are built once
# over all the rows rather than kept up row by row.
indexes=$(isql "$template/data/tolvarinda.fdb" <<'SQL' | awk 'NF == 1 { print $1 }'
SET HEADING OFF;
SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I
 WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0
   AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME);
SQL
)
alter_indexes() {  # state
  for i in $indexes; do echo "ALTER INDEX $i $1;"; done | isql "$template/data/tolvarinda.fdb"
}
alter_indexes INACTIVE
for part in large inspection; do
  start=$(date +%s)
  { cat "$template/$part.sql"; echo "commit;"; } | isql "$template/data/tolvarinda.fdb"
  echo "  $part data loaded in $(($(date +%s) - start)) s"
done
start=$(date +%s)
alter_indexes ACTIVE
echo "  indexes built in $(($(date +%s) - start)) s"
gfix -write sync "$template/data/tolvarinda.fdb"
rm -f "$template"/*.sql
echo "$version" >"$template/ready"
