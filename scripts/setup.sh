#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the example and the tests need.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 unixodbc-dev odbcinst tdsodbc libsqliteodbc
  libinih-dev nlohmann-json3-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
