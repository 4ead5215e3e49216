#!/usr/bin/env bash
# Fills a main database that has the schema and the demo set to the load
# runs' size: db/generate_large.py and db/generate_inspection.py, written
# without forced writes, and the indexes no constraint owns (the lists'
# orders have many) built once over all the rows rather than kept up row by
# row. The database is named as isql-fb takes it (a file, or host/port:path
# on a server); the login comes from the environment (ISC_USER and
# ISC_PASSWORD, or FIREBIRD and ISC_USER for an embedded engine's root).
#
#   bench/load/fill.sh DATABASE WORKFOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
database=$1
work=$2
isql() {
  isql-fb -q -ch UTF8 "$database"
}
python3 db/generate_large.py >"$work/large.sql"
python3 db/generate_inspection.py --measures 10000 >"$work/inspection.sql"
# Forced writes make every page the load pushes out of the cache a
# synchronous write: the load takes hours. Written at the end, then forced again.
gfix -write async "$database"
indexes=$(isql <<'SQL' | awk 'NF == 1 { print $1 }'
SET HEADING OFF;
SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I
 WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0
   AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME);
SQL
)
alter_indexes() {  # state
  for i in $indexes; do echo "ALTER INDEX $i $1;"; done | isql
}
alter_indexes INACTIVE
for part in large inspection; do
  start=$(date +%s)
  { cat "$work/$part.sql"; echo "commit;"; } | isql
  echo "  $part data loaded in $(($(date +%s) - start)) s"
done
start=$(date +%s)
alter_indexes ACTIVE
echo "  indexes built in $(($(date +%s) - start)) s"
gfix -write sync "$database"
rm -f "$work/large.sql" "$work/inspection.sql"
