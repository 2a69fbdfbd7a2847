#!/usr/bin/env bash
# Installs what is missing, builds, and runs the command-line tool on the example group:
# the uses clauses of every project and unit, the tokens of one unit, and two additions
# of a unit shown as diffs (dry runs: the examples stay as they are).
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
# A dry run: the example files stay as they are.
echo "== add-unit Math to examples/Lib/StrTools.pas (dry run)"
"$tool" add-unit examples/Lib/StrTools.pas Math --dry-run --diff
echo "== add-unit Tools to examples/Reports/Reports.dpr (dry run)"
"$tool" add-unit examples/Reports/Reports.dpr Tools --dry-run --diff
