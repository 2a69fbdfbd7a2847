#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the optimised build (without the
# release build's link-time optimisation, which costs CI a third of its build for a faster
# scanner), then the build under AddressSanitizer and UndefinedBehaviorSanitizer; last,
# the tests of threads (label "threads") under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/bootstrap.sh
for preset in ci sanitize tsan; do
  echo "== $preset"
  started=$SECONDS
  bash scripts/build.sh "$preset"
  built=$SECONDS
  ctest --preset "$preset" -j "$(nproc)"
  echo "== $preset: built in $((built - started)) s, tested in $((SECONDS - built)) s"
done
