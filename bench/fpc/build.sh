#!/usr/bin/env bash
# Builds passrc_bench with Free Pascal into an output directory, never into
# the source folder.
#   bench/fpc/build.sh [OUTDIR]      (default: <repo>/build/bench-fpc)
# Needs fpc and the fcl-passrc units (Debian/Ubuntu: fp-units-fcl).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="${1:-$repo/build/bench-fpc}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

fpc -O3 -Mobjfpc -vewn -FE"$out" -FU"$out" "$here/passrc_bench.pas"
echo "built $out/passrc_bench"
