#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the optimised build (without the
# release build's link-time optimisation, which costs CI a third of its build for a faster
# scanner), then the build under AddressSanitizer and UndefinedBehaviorSanitizer; last,
# the tests of threads (label "threads") under ThreadSanitizer. Ends with the time of each
# step, also when one fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Much of the tests' time is spent waiting for the programs they start, for timers and for
# the disk: twice as many at once as there are processors keeps the processors busy.
jobs=$((2 * $(nproc)))

step_names=()
step_seconds=()
step=""
step_started=0

run_step() {
  step=$1 step_started=$SECONDS
  shift
  "$@"
  step_names+=("$step")
  step_seconds+=($((SECONDS - step_started)))
  step=""
}

print_times() {
  if [ -n "$step" ]; then
    step_names+=("$step (failed)")
    step_seconds+=($((SECONDS - step_started)))
  fi
  echo
  printf '%-24s %8s\n' step seconds
  for i in "${!step_names[@]}"; do
    printf '%-24s %8d\n' "${step_names[$i]}" "${step_seconds[$i]}"
  done
  printf '%-24s %8d  (%d:%02d)\n' total "$SECONDS" $((SECONDS / 60)) $((SECONDS % 60))
}
trap print_times EXIT

run_step bootstrap bash scripts/bootstrap.sh
for preset in ci sanitize tsan; do
  echo "== $preset"
  run_step "$preset build" bash scripts/build.sh "$preset"
  run_step "$preset tests" ctest --preset "$preset" -j "$jobs"
done
