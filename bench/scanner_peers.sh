#!/usr/bin/env bash
# Runs the scanner and its two peers over the same sources in one go and prints the ratios:
# our scanner against Free Pascal's fcl-passrc scanner, and against a loop that only
# classifies each byte through a table.
#   bench/scanner_peers.sh [DIR...]     (default: the Free Pascal sources of fpc-source)
# Needs the release build (scripts/build.sh) and fpc with fp-units-fcl.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ $# -gt 0 ] || set -- /usr/share/fpcsrc
bin=build/release/bench
[ -x build/bench-fpc/passrc_bench ] || bash bench/fpc/build.sh >/dev/null

figure() { "$@" 2>/dev/null | tail -n 1; }
mbps() { sed -n 's/.*MBps=\([0-9.]*\).*/\1/p' <<<"$1"; }

ours=$(figure "$bin/scanner_bench" --repeat 3 "$@")
table=$(figure "$bin/classify_bench" --repeat 3 "$@")
passrc=$(figure build/bench-fpc/passrc_bench "$@")
echo "scanner:    $ours"
echo "byte table: $table"
echo "fcl-passrc: $passrc"
awk -v o="$(mbps "$ours")" -v t="$(mbps "$table")" -v p="$(mbps "$passrc")" 'BEGIN {
  printf "scanner / fcl-passrc = %.1f (at least 15 wanted)\n", o / p
  printf "byte table / scanner = %.2f (at most 3 wanted)\n", t / o
}'
