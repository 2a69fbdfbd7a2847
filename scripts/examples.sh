#!/usr/bin/env bash
# Installs what is missing, builds the command-line tool, and runs it on the example group:
# the uses clauses of every project and unit (a summary; with --json, the JSON of
# 'tolvane uses --lines'), the tokens of one unit, and two additions of a unit shown as
# diffs (dry runs: the examples stay as they are).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

json=false
case "${1-}" in
  "") ;;
  --json) json=true ;;
  *) echo "usage: bash scripts/examples.sh [--json]" >&2; exit 2 ;;
esac

bash scripts/bootstrap.sh
# The tool and the window commands' module it loads, nothing else; the compiler's output
# only when the build fails.
echo "building build/release/bin/tolvane (a minute or two the first time)"
mkdir -p build
log=build/examples-build.log
if ! bash scripts/build.sh release tolvane >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "examples.sh: the build failed; its whole output is in $log" >&2
  exit 1
fi
tool=build/release/bin/tolvane

# One line for each uses clause of FILE: where it stands and the units it names, from
# 'tolvane uses --lines', which lays its object out a member to a line and a unit to a line.
summarise_uses() {
  "$tool" uses --lines "$1" | awk '
    function unquote(s) { gsub(/"/, "", s); return s }
    /^  "(interface|implementation|project)Uses":/ {
      split($0, kv, ":")
      part = unquote(kv[1]); sub(/^ */, "", part); sub(/Uses$/, "", part)
      line[part] = (kv[2] ~ /^null/) ? "" : unquote(kv[2])
    }
    /^  "(interface|implementation|project)ListEnd":\{/ {
      part = $0; sub(/^  "/, "", part); sub(/ListEnd".*/, "", part)
      names[part] = ""
      closed[part] = ($0 ~ /"ok":true/)
      current = part
    }
    /^    \{"name":"/ {
      name = $0; sub(/^    \{"name":"/, "", name); sub(/".*/, "", name)
      names[current] = names[current] (names[current] == "" ? "" : ", ") name
    }
    /^  "headingEnd":"/ { program = 1 }
    END {
      n = program ? split("project", parts) : split("interface implementation", parts)
      for (i = 1; i <= n; i++) {
        part = parts[i]
        label = (part == "project" ? "program" : part) " uses"
        if (!(part in names)) { printf "  %-20s none\n", label; continue }
        printf "  %-20s line %-4s %s%s\n", label, line[part], names[part],
               closed[part] ? "" : " (the list has no proper end)"
      }
    }'
}

$json || echo "== the uses clauses of every project and unit (bash scripts/examples.sh --json: as JSON)"
find examples -type f \( -name '*.dpr' -o -name '*.pas' \) | sort | while read -r file; do
  if $json; then
    echo "== $file"
    "$tool" uses --lines "$file"
  else
    echo "$file"
    summarise_uses "$file"
  fi
done
echo "== tokens of examples/Lib/AppConsts.pas (offset, length, kind)"
"$tool" tokens examples/Lib/AppConsts.pas
# A dry run: the example files stay as they are.
echo "== add-unit Math to examples/Lib/StrTools.pas (dry run)"
"$tool" add-unit examples/Lib/StrTools.pas Math --dry-run --diff
echo "== add-unit Tools to examples/Reports/Reports.dpr (dry run)"
"$tool" add-unit examples/Reports/Reports.dpr Tools --dry-run --diff
