#!/usr/bin/env bash
# Installs what is missing, builds, and runs the command-line tool on the example group:
# the uses clauses of every project and unit, and the tokens of one unit.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/bootstrap.sh
bash scripts/build.sh release
tool=build/release/bin/tolvane

find examples -type f \( -name '*.dpr' -o -name '*.pas' \) | sort | while read -r file; do
  echo "== $file"
  "$tool" uses "$file"
done
echo "== tokens of examples/Lib/AppConsts.pas"
"$tool" tokens examples/Lib/AppConsts.pas
