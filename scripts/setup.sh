#!/bin/sh
# Installs every Debian package the build, the program and the tests need.
# Runs apt-get update once, and only when something is missing.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config git
libsqlite3-dev sqlite3 libsqlitecpp-dev libcpp-httplib-dev nlohmann-json3-dev zlib1g-dev
libcurl4-openssl-dev libssl-dev libcups2-dev libnotify-bin python3 curl
libgtest-dev libgmock-dev libbenchmark-dev
nodejs esbuild node-qrcode-generator fonttools chromium ca-certificates cups cups-client cups-bsd xdg-utils wrk
clang libclang-rt-14-dev lld"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
# npm may come with the Node.js build itself; install Debian's only when absent.
command -v npm >/dev/null 2>&1 || missing="$missing npm"

if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing:$missing"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
