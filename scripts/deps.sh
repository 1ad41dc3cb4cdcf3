#!/usr/bin/env bash
# Installs the Debian packages Brivo needs to build, test and run, when any is missing.
set -euo pipefail
packages=(cmake g++ make pkg-config git
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n libgl-dev
  libsodium-dev libical-dev libbenchmark-dev sqlite3 libsqlite3-dev python3-icalendar
  libxlsxwriter-dev coinor-libcbc-dev qt6-charts-dev libqt6opengl6-dev python3-openpyxl python3-dbf zlib1g-dev
  postgresql poppler-utils fonts-dejavu-core
  dpkg-dev file desktop-file-utils appstream clang-format python3-dateutil
  clang libclang-rt-dev chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installo i pacchetti mancanti: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
