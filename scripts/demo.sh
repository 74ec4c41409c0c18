#!/usr/bin/env bash
# Builds the library and the host stand-in, then runs the night audit on the example day.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target nightaudit Export_Economy_MolnvardeTornsund
out="${1:-build/demo}"
rm -rf "$out"
mkdir -p "$out"
cp -r host/examples/export "$out/" 2>/dev/null || true
build/default/host/nightaudit --library build/default/Export_Economy_MolnvardeTornsund.so \
  --work-dir "$out" host/examples/day.json
