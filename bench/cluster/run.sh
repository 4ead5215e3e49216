#!/usr/bin/env bash
# Cluster run: several tolvarinda processes sharing the databases on a
# Firebird server, behind HAProxy with sticky sessions; the load driver goes
# through the proxy, one process is killed (SIGKILL) halfway, and every save
# the driver saw confirmed must be in the database afterwards.
#
#   bench/cluster/run.sh [sessions] [active seconds] [think seconds] [more bench_load options]
#   TOLV_CLUSTER_PROCESSES=3 bench/cluster/run.sh 200 60
#
# Everything runs under a temp folder on free loopback ports: a private
# Firebird 3 server (scripts/firebird-server) with its own security database,
# the processes, the proxy (bench/cluster/haproxy.cfg). No system service is
# used. The databases are made on a Firebird server as README.md sets a site
# up, filled to the load runs' size (bench/cluster/make_template.sh, once,
# kept in build/bench-cluster/template as that server's backups); the run's
# server restores them, and the module's user is made and given its rights
# with db/grant_module_user.sql. Installs what it lacks (scripts/setup;
# Debian's haproxy). Set BENCH_CLUSTER_KEEP=1 to keep the folder afterwards
# (logs, databases, the server's root, and in senhas.env the passwords that
# open them), and BENCH_BUILD=DIR to run the programs of a ready build
# (DIR/tolvarinda, DIR/bench/bench_load) instead of building into build/
# (nothing is written into DIR: the databases are kept in a temp folder of
# their own, $TMPDIR/tolv-cluster-template-<uid>, for the next run).
# Ends with: cluster: N sessions, P processes, E errors, L saves lost, K sessions
# ended with their process (a killed process's sessions are lost by design:
# they are not errors); exits non-zero on any error, save lost or stored twice.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
sessions=${1:-100}
duration=${2:-60}
think=${3:-2}
shift $(($# < 3 ? $# : 3))
processes=${TOLV_CLUSTER_PROCESSES:-2}
[ "$processes" -ge 2 ] || { echo "cluster: TOLV_CLUSTER_PROCESSES must be 2 or more" >&2; exit 2; }

./scripts/setup >/dev/null
if [ ! -x /usr/sbin/haproxy ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -qq --no-install-recommends haproxy ||
    { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends haproxy; }
fi
build=${BENCH_BUILD:-build}
[ -n "${BENCH_BUILD:-}" ] || ./scripts/build tolvarinda bench_load >/dev/null
for program in "$build/tolvarinda" "$build/bench/bench_load"; do
  [ -x "$program" ] || { echo "cluster: $program is missing (build it, or leave BENCH_BUILD unset)" >&2; exit 2; }
done
template=$(cd "$build" && pwd)/bench-cluster/template  # a path the server takes as it is
[ -z "${BENCH_BUILD:-}" ] || template=${TMPDIR:-/tmp}/tolv-cluster-template-$(id -u)
BENCH_TEMPLATE=$template ./bench/cluster/make_template.sh

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
random_secret() {
  python3 -c 'import secrets; print(secrets.token_urlsafe(18))'
}
wait_port() {  # port pid log
  for _ in $(seq 1 300); do
    (echo >"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    kill -0 "$2" 2>/dev/null || { cat "$3" >&2; return 1; }
    sleep 0.1
  done
  echo "cluster: nothing listens on port $1 (see $3)" >&2
  return 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tolv-cluster.XXXXXX")
pids=()
proxy_pid=""
finish() {
  local pid
  for pid in "${pids[@]}" $proxy_pid; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}" $proxy_pid; do wait "$pid" 2>/dev/null || true; done
  ./scripts/firebird-server stop "$work/firebird" || true
  if [ -n "${BENCH_CLUSTER_KEEP:-}" ]; then
    echo "cluster: kept $work (passwords in $work/senhas.env; scripts/firebird-server start $work/firebird)"
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"

# The server, its administrator's password and the module's own user.
FIREBIRD_SYSDBA_PASSWORD=$(random_secret)
export FIREBIRD_SYSDBA_PASSWORD
module_password=$(random_secret)
# Kept with the folder: without them its server and databases cannot be opened again.
(umask 077; printf 'FIREBIRD_SYSDBA_PASSWORD=%s\nISC_USER=SYSDBA\nISC_PASSWORD=%s\nTOLV_DADOS_SENHA=%s\n' \
  "$FIREBIRD_SYSDBA_PASSWORD" "$FIREBIRD_SYSDBA_PASSWORD" "$module_password" >"$work/senhas.env")
fb_port=$(FIREBIRD_SERVER_OWNER=$$ ./scripts/firebird-server start "$work/firebird")
echo "cluster: Firebird server on port $fb_port"
mkdir -p "$work/db"
remote() { echo "127.0.0.1/$fb_port:$work/db/$1.fdb"; }
admin_isql() {  # the password through the environment, off the process list
  ISC_USER=SYSDBA ISC_PASSWORD=$FIREBIRD_SYSDBA_PASSWORD isql-fb -q -bail -ch UTF8 "$@"
}
# Written by the server from the template's backups (the README's restore).
for d in tolvarinda tolvarinda_log tolvarinda_fotos; do
  ISC_USER=SYSDBA ISC_PASSWORD=$FIREBIRD_SYSDBA_PASSWORD gbak -c -se "127.0.0.1/$fb_port:service_mgr" \
    "$template/$d.fbk" "$work/db/$d.fdb"
done
{
  echo "CREATE USER TOLVARINDA PASSWORD '$module_password';"
  echo "COMMIT;"
} | admin_isql "$(remote tolvarinda)"
for d in tolvarinda tolvarinda_log tolvarinda_fotos; do
  admin_isql -i db/grant_module_user.sql "$(remote $d)"
done

# The processes.
threads=0
[ -n "${BENCH_LOAD_CPUS:-}" ] && threads=$(taskset -c "$BENCH_LOAD_CPUS" nproc)
pin=()
[ -n "${BENCH_LOAD_CPUS:-}" ] && pin=(taskset -c "$BENCH_LOAD_CPUS")
servers=""
for i in $(seq 1 "$processes"); do
  port=$(free_port)
  mkdir -p "$work/p$i"
  TOLV_DADOS_PASTA=$work/p$i TOLV_DADOS_PRINCIPAL=$(remote tolvarinda) TOLV_DADOS_LOG=$(remote tolvarinda_log) \
    TOLV_DADOS_FOTOS=$(remote tolvarinda_fotos) TOLV_DADOS_USUARIO=TOLVARINDA TOLV_DADOS_SENHA=$module_password \
    TOLV_DADOS_CRIARDEMONSTRACAO=0 TOLV_SERVIDOR_ENDERECO=127.0.0.1 TOLV_SERVIDOR_PORTA=$port \
    TOLV_SERVIDOR_THREADS=$threads "${pin[@]}" "$build/tolvarinda" tolvarinda.ini >"$work/p$i.log" 2>&1 &
  pids+=($!)
  wait_port "$port" "$!" "$work/p$i.log"
  servers+="    server p$i 127.0.0.1:$port cookie p$i check inter 1s fall 2 rise 2"$'\n'
done

# The proxy.
proxy_port=$(free_port)
python3 - "$root/bench/cluster/haproxy.cfg" "$work/haproxy.cfg" "127.0.0.1:$proxy_port" "$servers" <<'PY'
import sys
src, dst, bind, servers = sys.argv[1:]
open(dst, "w").write(open(src).read().replace("@BIND@", bind).replace("@SERVERS@", servers.rstrip("\n")))
PY
cp bench/cluster/*.http "$work/"
/usr/sbin/haproxy -c -q -f "$work/haproxy.cfg"
/usr/sbin/haproxy -db -f "$work/haproxy.cfg" >"$work/haproxy.log" 2>&1 &
proxy_pid=$!
wait_port "$proxy_port" "$proxy_pid" "$work/haproxy.log"
# Until the portal answers through it.
python3 - "$proxy_port" <<'PY' || { cat "$work/haproxy.log" >&2; exit 1; }
import sys, time, urllib.request
for _ in range(300):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/", timeout=5) as r:
            if r.status == 200:
                sys.exit(0)
    except Exception:
        pass
    time.sleep(0.1)
sys.exit(1)
PY
echo "cluster: $processes processes (pids ${pids[*]}) behind HAProxy on port $proxy_port"

# The load, through the proxy; the first process dies halfway.
set +e
ISC_USER=SYSDBA ISC_PASSWORD=$FIREBIRD_SYSDBA_PASSWORD "$build/bench/bench_load" --port "$proxy_port" \
  --server-pid "${pids[1]}" --kill-pid "${pids[0]}" \
  --database "$(remote tolvarinda)" --log-database "$(remote tolvarinda_log)" \
  --photo-database "$(remote tolvarinda_fotos)" \
  --sessions "$sessions" --duration "$duration" --think "$think" --saves-file "$work/saves.txt" "$@" |
  tee "$work/load.out"
driver=${PIPESTATUS[0]}
set -e
wait "${pids[0]}" 2>/dev/null || true

# Every confirmed save in the database, once.
admin_isql "$(remote tolvarinda)" <<SQL | sed -e 's/[[:space:]]*$//' -e '/^$/d' | sort >"$work/stored.txt"
SET HEADING OFF;
SELECT PV_DESCRI FROM ZQ_TBPROV WHERE PV_DESCRI STARTING WITH 'COLETA DE AMOSTRA DE CARGA ';
SQL
touch "$work/saves.txt"
sort "$work/saves.txt" >"$work/saves.sorted"
confirmed=$(wc -l <"$work/saves.sorted")
lost=$(comm -23 "$work/saves.sorted" <(sort -u "$work/stored.txt") | wc -l)
doubled=$(uniq -d "$work/stored.txt" | wc -l)
# Keys from the database's counter, whichever process took them: none twice.
keys_twice=$(admin_isql "$(remote tolvarinda)" <<SQL | tr -d '[:space:]'
SET HEADING OFF;
SELECT COUNT(*) - COUNT(DISTINCT PV_CODIGO) FROM ZQ_TBPROV;
SQL
)
[ "$keys_twice" = 0 ] || doubled=$((doubled + ${keys_twice:-1}))
errors=$(sed -n 's/^errors: //p' "$work/load.out")
[ "$driver" -eq 0 ] && [ -n "$errors" ] || errors="driver failed ($driver)"
ended=$(sed -n 's/^sessions ended by the killed process: \([0-9]*\).*/\1/p' "$work/load.out")
echo
echo "saves confirmed $confirmed, in the database $((confirmed - lost)), stored twice $doubled (keys taken twice ${keys_twice:-?})"
echo "cluster: $sessions sessions, $processes processes, $errors errors, $lost saves lost, ${ended:-?} sessions ended with their process"
[ "$driver" -eq 0 ] && [ "$errors" = 0 ] && [ "$lost" -eq 0 ] && [ "$doubled" -eq 0 ]
