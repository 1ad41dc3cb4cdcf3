#!/usr/bin/env bash
# Without a display: the main job of the program from the command line, PDFs left in the program folder.
set -euo pipefail
build=$1
home=$2
cli="$build/src/brivo-cli"
echo "Nessuno schermo disponibile: eseguo il lavoro principale con brivo-cli (cartella $home)."
"$cli" --home "$home" --help
