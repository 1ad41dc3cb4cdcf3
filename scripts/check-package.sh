#!/usr/bin/env bash
# Checks the Debian package that `make package` built: unpacked into a scratch root with dpkg -x,
# it must hold exactly the expected files, a valid menu entry and metainfo, and programs that run.
set -euo pipefail
build="${1:-build}"
debs=("$build"/brivo_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "Pacchetto non trovato in $build"; exit 1; }
deb="${debs[0]}"
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "brivo_${version}_amd64.deb" ] || { echo "Nome del pacchetto inatteso: $deb"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

id=it.fendra.Brivo
expected=(usr/bin/brivo usr/bin/brivo-cli usr/lib/brivo/brivo_dbpage.so
  "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml"
  usr/share/man/man1/brivo.1.gz usr/share/man/man1/brivo-cli.1.gz usr/share/doc/brivo/copyright)
for size in 16 22 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f | sed 's|^\./||' | sort) \
  || { echo "Il contenuto del pacchetto non è quello atteso (sopra: - atteso, + trovato)"; exit 1; }

desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"

# The licence, the same in the metainfo and in the copyright file; the maintainer is the one configured.
grep -q '<project_license>Apache-2.0</project_license>' "$root/usr/share/metainfo/$id.metainfo.xml" \
  || { echo "Licenza errata nel metainfo"; exit 1; }
grep -qx 'License: Apache-2.0' "$root/usr/share/doc/brivo/copyright" || { echo "Licenza errata nel file copyright"; exit 1; }
maintainer=$(sed -n 's/^BRIVO_PACKAGE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || { echo "Responsabile del pacchetto errato: $(dpkg-deb -f "$deb" Maintainer)"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6widgets6 libqt6sql6 libsodium23 libical3 libqt6sql6-sqlite sqlite3 libxlsxwriter libqt6charts6 coinor-libcbc3; do
  grep -q "$lib" <<<"$depends" || { echo "Dipendenza mancante: $lib ($depends)"; exit 1; }
done

for size in 16 48 256; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "${size} x ${size}" \
    || { echo "Icona ${size}x${size} di dimensioni errate"; exit 1; }
done
zcat "$root/usr/share/man/man1/brivo-cli.1.gz" | grep -q '^\.TH BRIVO-CLI "1"' || { echo "brivo-cli(1) non valida"; exit 1; }
zcat "$root/usr/share/man/man1/brivo.1.gz" | grep -q '^\.SH NOME' || { echo "brivo(1) non valida"; exit 1; }

# The installed programs run, with the version they were packaged as. Their whole output is read
# first: a program whose reader left early (head -1) rightly ends with an error.
cli_version=$("$root/usr/bin/brivo-cli" --version) || { echo "brivo-cli --version non riuscito"; exit 1; }
[ "$(head -1 <<<"$cli_version")" = "brivo-cli $version" ] || { echo "brivo-cli --version errata"; exit 1; }
app_version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/brivo" --version) \
  || { echo "brivo --version non riuscito"; exit 1; }
[ "$(head -1 <<<"$app_version")" = "brivo $version" ] || { echo "brivo --version errata"; exit 1; }
# A normal user gets the program folder in their own data folder, without --home.
userhome=$(mktemp -d)
trap 'rm -rf "$root" "$userhome"' EXIT
printf 'PROVA\n' >"$userhome/pw"
as_user=(env)
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$root"
  chown -R nobody "$userhome"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env)
fi
"${as_user[@]}" HOME="$userhome" XDG_DATA_HOME= "$root/usr/bin/brivo-cli" demo --admin-password-file "$userhome/pw" >/dev/null
[ -f "$userhome/.local/share/fendra/brivo/INFOBASE.sqlite" ] \
  || { echo "brivo-cli demo non ha creato la base nella cartella dei dati dell'utente"; exit 1; }
echo "Pacchetto $(basename "$deb") verificato."
