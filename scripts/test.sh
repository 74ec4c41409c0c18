#!/usr/bin/env bash
# Builds everything, runs the tests, then cross-builds the 32-bit Windows DLL and
# checks its export table.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
cmake --preset mingw32 >/dev/null
cmake --build --preset mingw32
bash scripts/check-dll-exports.sh build/mingw32/Export_Economy_MolnvardeTornsund.dll
