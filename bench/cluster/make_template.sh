#!/usr/bin/env bash
# Makes the cluster runs' databases once, on a private Firebird server
# (scripts/firebird-server), as README.md's "Deploying on a Firebird server"
# sets a site up: the three made there with CREATE DATABASE (dialect 3, 8 KB
# pages, WIN1252), the schema scripts in order and the demo set, then the
# main one filled to the load runs' size (bench/load/fill.sh). Kept as the
# backups that server writes through its services manager (*.fbk) in
# $BENCH_TEMPLATE; a run's own server restores them, then adds the module's
# user and its rights (db/grant_module_user.sql). Made again only when the
# db/ scripts or the fill changed.
set -euo pipefail
cd "$(dirname "$0")/../.."
template=${BENCH_TEMPLATE:?set BENCH_TEMPLATE to the folder the databases are kept in}
version=$(cat db/*.sql db/*.py bench/load/fill.sh bench/cluster/make_template.sh | sha1sum | cut -d' ' -f1)
[ "$(cat "$template/ready" 2>/dev/null)" = "$version" ] && exit 0
echo "making the databases on a Firebird server (once) ..."
rm -rf "$template"
mkdir -p "$template"
template=$(cd "$template" && pwd)  # written by the server, from its own folder
work=$(mktemp -d "${TMPDIR:-/tmp}/tolv-cluster-make.XXXXXX")
finish() {
  ./scripts/firebird-server stop "$work/firebird" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap finish EXIT

FIREBIRD_SYSDBA_PASSWORD=$(python3 -c 'import secrets; print(secrets.token_urlsafe(18))')
export FIREBIRD_SYSDBA_PASSWORD ISC_USER=SYSDBA ISC_PASSWORD=$FIREBIRD_SYSDBA_PASSWORD
port=$(FIREBIRD_SERVER_OWNER=$$ ./scripts/firebird-server start "$work/firebird")
mkdir -p "$work/db"
remote() { echo "127.0.0.1/$port:$work/db/$1.fdb"; }
isql() { isql-fb -q -bail -ch UTF8 "$@"; }
{
  echo "SET SQL DIALECT 3;"
  for d in tolvarinda tolvarinda_log tolvarinda_fotos; do
    echo "CREATE DATABASE '$(remote $d)' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;"
    echo "COMMIT;"
  done
} | isql
for f in db/main.sql db/main_*.sql db/demo_main.sql db/demo_main_inspection.sql; do isql -i "$f" "$(remote tolvarinda)"; done
for f in db/log.sql db/demo_log.sql; do isql -i "$f" "$(remote tolvarinda_log)"; done
for f in db/photo.sql db/photo_*.sql db/demo_photo.sql; do isql -i "$f" "$(remote tolvarinda_fotos)"; done
./bench/load/fill.sh "$(remote tolvarinda)" "$work"
for d in tolvarinda tolvarinda_log tolvarinda_fotos; do
  gbak -b -se "127.0.0.1/$port:service_mgr" "$work/db/$d.fdb" "$template/$d.fbk"
done
echo "$version" >"$template/ready"
