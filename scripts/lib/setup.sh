# Sourced by the entry-point scripts: installs what the project needs (Debian 12,
# as root) and builds it into $BUILD_DIR.
set -euo pipefail

ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Made absolute, since the scripts change directory: a relative BUILD_DIR is
# taken from the directory the script was started in.
BUILD_DIR=$(realpath -m -- "${BUILD_DIR:-$ROOT_DIR/build}")

# Every Debian package the project uses, for building, running and testing.
PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev libqt6widgets6 fonts-dejavu-core
  unixodbc unixodbc-dev libsqliteodbc odbc-mariadb odbc-mdbtools mdbtools
  mariadb-server mariadb-client sqlite3
  libcurl4-openssl-dev ca-certificates openssl
  libgtest-dev libgmock-dev
  python3 nginx tinyproxy xdg-utils
  util-linux mount
)

# Packages installed only when their command is missing: npm fetches the Access
# test files, and a Node.js that did not come from Debian brings its own npm,
# which Debian's npm package conflicts with.
COMMAND_PACKAGES=(
  npm:npm
)

install_packages() {
  local missing=() p entry
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  for entry in "${COMMAND_PACKAGES[@]}"; do
    command -v "${entry%%:*}" > /dev/null || missing+=("${entry#*:}")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q "${missing[@]}"
  fi
}

# build_project [TARGET...]: everything, or only the targets named (and what they need).
build_project() {
  echo "== building in $BUILD_DIR"
  cmake -S "$ROOT_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
}
