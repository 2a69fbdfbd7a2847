#!/usr/bin/env bash
# Configures and builds one preset (default: release): every target the preset builds, or
# only the targets named after it (bash scripts/build.sh release tolvane).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset="${1:-release}"
shift || true
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
