#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the game.
# Any arguments are passed to the game (for example --headless --frames 120).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target arena
exec build/release/app/arena "$@"
