#!/usr/bin/env bash
# Without a display: the program's main job from the command line. Makes the demo information base on
# first use, then prints this month's worksheets, statistics and the list of workers to PDF.
set -uo pipefail
build=$1
home=$2
cli="$build/src/brivo-cli"
out="$home/stampe"
mkdir -p "$out"
echo "Nessuno schermo disponibile: eseguo il lavoro principale con brivo-cli (cartella $home)."

pwfile=$(mktemp)
chmod 600 "$pwfile"
trap 'rm -f "$pwfile"' EXIT
if [ ! -f "$home/INFOBASE.sqlite" ]; then
  password=$(tr -dc 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789' </dev/urandom | head -c 10)
  printf '%s\n' "$password" >"$pwfile"
  "$cli" --home "$home" demo --admin-password-file "$pwfile" || exit 1
  echo "Utente: AMMINISTRATORE  Password: $password  (annotarla: non verrà mostrata di nuovo)"
elif [ -n "${BRIVO_PASSWORD_FILE:-}" ]; then
  cp "$BRIVO_PASSWORD_FILE" "$pwfile"
else
  read -r -s -p "Chiave di Accesso di AMMINISTRATORE: " password; echo
  printf '%s\n' "$password" >"$pwfile"
fi

year=$(date +%Y); month=$(date +%-m)
auth=(--user AMMINISTRATORE --password-file "$pwfile")
run() { "$cli" --home "$home" "$@" "${auth[@]}"; }
run card list || true
run print worksheet "$year" "$month" --org A --output "$out/foglio-A-$year-$month.pdf" || true
run print worksheet "$year" "$month" --org B --output "$out/foglio-B-$year-$month.pdf" || true
run print stats "$year" "$month" --output "$out/sinossi-$year-$month.pdf" || true
run print workers --output "$out/turnisti.pdf" || true
echo "Stampe PDF in $out:"
ls -1 "$out"
