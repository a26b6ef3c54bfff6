#!/usr/bin/env bash
# Configures and builds the Release tree in build/ with every core.
# Usage: scripts/configure.sh [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build --parallel "$(nproc)"
