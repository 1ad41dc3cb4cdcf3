#!/usr/bin/env bash
# Starts the local PostgreSQL cluster for the tests and prints the URI the tests use
# (the current user, over the local socket, peer authentication: no password anywhere).
set -euo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
me=$(id -un)
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else sudo -u postgres "$@"; fi; }

if ! command -v pg_lsclusters >/dev/null; then
  echo "PostgreSQL non installato" >&2; exit 1
fi
cluster=$(pg_lsclusters -h | head -n1)
if [ -z "$cluster" ]; then
  ver=$(ls /usr/lib/postgresql | sort -V | tail -n1)
  $SUDO pg_createcluster "$ver" main >/dev/null
  cluster=$(pg_lsclusters -h | head -n1)
fi
read -r ver name port status _ <<<"$cluster"
if [ "$status" != "online" ]; then
  $SUDO pg_ctlcluster "$ver" "$name" start >&2
fi
for _ in $(seq 1 30); do
  as_postgres psql -p "$port" -Atqc "select 1" postgres >/dev/null 2>&1 && break
  sleep 1
done
if ! as_postgres psql -p "$port" -Atqc "select 1 from pg_roles where rolname='$me'" postgres | grep -q 1; then
  as_postgres createuser -p "$port" -s "$me" >&2
fi
echo "postgresql://$me@:$port/postgres"
