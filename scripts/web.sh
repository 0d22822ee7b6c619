#!/usr/bin/env bash
# Builds the web target into build/web with Debian's emscripten: index.html, index.js,
# index.wasm and index.data (the assets and the font). `make web` runs it; `make test`
# runs it with --if-available, which says why and succeeds where emscripten is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null || ! command -v emcc >/dev/null; then
  if [ "${1:-}" = "--if-available" ]; then
    echo "web: emscripten is not installed; skipping the web build and its test (scripts/deps.sh installs it)"
    exit 0
  fi
  echo "web: emscripten is not installed; run scripts/deps.sh" >&2
  exit 1
fi

# Debian's emscripten runs JavaScript tools (acorn and the like) that Debian installs in
# its own module folders, where a node from another source does not look.
node_path=""
for dir in /usr/share/nodejs /usr/lib/nodejs /usr/lib/node_modules; do
  [ -d "$dir" ] && node_path="${node_path:+$node_path:}$dir"
done
export NODE_PATH="${node_path}${NODE_PATH:+:$NODE_PATH}"

# The linker is where those tools run; the launcher keeps the setting for later builds of
# the folder that do not come through this script (cmake --build build/web).
emcmake cmake --preset web -DCMAKE_CXX_LINKER_LAUNCHER="env;NODE_PATH=$NODE_PATH" >/dev/null
cmake --build --preset web -j "${JOBS:-$(nproc)}"
echo "web: built build/web/index.html ($(du -k build/web/index.wasm | cut -f1) KB wasm, $(du -k build/web/index.data | cut -f1) KB data)"
