#!/usr/bin/env bash
# Checks the Debian packages the build needs; installs the missing ones when run
# as root, otherwise prints the exact command to run. Then the web test's npm packages.
# Every make target calls it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev nlohmann-json3-dev libstb-dev
  libglfw3-dev libgles-dev libgl1-mesa-dri libopenal-dev fonts-dejavu-core fonttools
  xvfb xauth
  emscripten nodejs npm chromium
)
# Optional: the physics and tween benchmarks compare against Box2D and tweeny when present.
optional=(libbox2d-dev libtweeny-dev)

installed() {
  # Some builds of nodejs carry npm themselves and conflict with Debian's npm package.
  if [ "$1" = npm ] && command -v npm >/dev/null; then return 0; fi
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}" "${optional[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "deps: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# The web test's browser driver, from npm into tests/web/node_modules, as its lock says.
web_test="$(dirname "$0")/../tests/web"
if [ ! -f "$web_test/node_modules/.package-lock.json" ] ||
   [ "$web_test/package-lock.json" -nt "$web_test/node_modules/.package-lock.json" ]; then
  echo "deps: installing the web test's npm packages"
  npm ci --prefix "$web_test" --no-audit --no-fund --loglevel=error >/dev/null
fi
