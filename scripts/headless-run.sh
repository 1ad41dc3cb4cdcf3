#!/usr/bin/env bash
# Without a display: the program's main job from the command line. Makes the demo information base on
# first use, then prints this month's worksheets, statistics and the list of workers to PDF. The first
# step that fails stops the run with its message and a non-zero exit; the PDFs of an earlier run are
# never shown as this run's.
set -uo pipefail
build=$1
home=$2
cli="$build/src/brivo-cli"
out="$home/stampe"
mkdir -p "$out"
echo "Nessuno schermo disponibile: eseguo il lavoro principale con brivo-cli (cartella $home)."

work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
pwfile="$work/password"
stop() {
  echo "ERRORE: $1 non riuscito (codice $2): nessuna nuova stampa in $out." >&2
  exit "$2"
}

if [ ! -f "$home/INFOBASE.sqlite" ]; then
  password=$(tr -dc 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789' </dev/urandom | head -c 10)
  printf '%s\n' "$password" >"$pwfile"
  "$cli" --home "$home" demo --admin-password-file "$pwfile" || stop "la creazione della base dimostrativa" $?
  echo "Utente: AMMINISTRATORE  Password: $password  (annotarla: non verrà mostrata di nuovo)"
elif [ -n "${BRIVO_PASSWORD_FILE:-}" ]; then
  cp "$BRIVO_PASSWORD_FILE" "$pwfile" || stop "la lettura di $BRIVO_PASSWORD_FILE" 1
elif [ -t 0 ]; then
  read -r -s -p "Chiave di Accesso di AMMINISTRATORE: " password; echo
  printf '%s\n' "$password" >"$pwfile"
else
  echo "ERRORE: nessun terminale per la Chiave di Accesso: indicare il file con BRIVO_PASSWORD_FILE=FILE." >&2
  exit 1
fi

year=$(date +%Y); month=$(date +%-m)
auth=(--user AMMINISTRATORE --password-file "$pwfile")
step() {
  local what=$1; shift
  "$cli" --home "$home" "$@" "${auth[@]}" || stop "$what" $?
}
# The PDFs are made aside and take their place only when every step has succeeded.
made="$work/stampe"
mkdir "$made"
step "l'accesso e l'elenco delle schede" card list
step "il foglio di lavoro A" print worksheet "$year" "$month" --org A --output "$made/foglio-A-$year-$month.pdf"
step "il foglio di lavoro B" print worksheet "$year" "$month" --org B --output "$made/foglio-B-$year-$month.pdf"
step "la sinossi" print stats "$year" "$month" --output "$made/sinossi-$year-$month.pdf"
step "l'elenco dei turnisti" print workers --output "$made/turnisti.pdf"
echo "Stampe PDF in $out:"
for f in "$made"/*.pdf; do
  mv -f "$f" "$out/" || stop "la copia di $(basename "$f") in $out" $?
  basename "$f"
done
