#!/usr/bin/env bash
# Builds the library and the host stand-in, then runs the night audit on the
# example day (the last day of a month, beside the daily files of two earlier
# days, so the month's files are merged, and with the example invoices, whose
# item rows come from the example database) and shows where the files went.
# The host marks its workstation as running the night audit in the example
# database's Terminals while the library runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target nightaudit Export_Economy_MolnvardeTornsund
out="${1:-build/demo}"
rm -rf "$out"
mkdir -p "$out"
cp -r host/examples/export "$out/"
# The example connection file makes the example database the framework's
# default state, on which a reconnecting connection reads the night audit's
# mark that the host sets while it runs.
cp host/examples/UserId.Sys "$out/"
MIRVANO_HOME="$(cd "$out" && pwd)" build/default/host/nightaudit \
  --library build/default/Export_Economy_MolnvardeTornsund.so --work-dir "$out" host/examples/day.json
echo
echo "monthly file $out/export/202611.TXT (Windows-1252, shown in UTF-8):"
iconv -f WINDOWS-1252 -t UTF-8 "$out/export/202611.TXT" | tr -d '\r' || cat "$out/export/202611.TXT"
echo
echo "invoice file $out/export/20261130 Invoice export from Mirvano to Molnvarde Tornsund.TXT (items from $out/hotel.db):"
iconv -f WINDOWS-1252 -t UTF-8 "$out/export/20261130 Invoice export from Mirvano to Molnvarde Tornsund.TXT" | tr -d '\r' \
  || cat "$out/export/20261130 Invoice export from Mirvano to Molnvarde Tornsund.TXT"
