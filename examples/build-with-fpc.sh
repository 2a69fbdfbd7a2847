#!/usr/bin/env bash
# Compiles every project of the example group with Free Pascal in Delphi mode.
#   examples/build-with-fpc.sh [OUTDIR]
# Programs and compiled units go to OUTDIR (a fresh temporary directory when
# none is given); nothing is written under examples/. Exits non-zero as soon
# as one project fails to compile.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$(mktemp -d "${TMPDIR:-/tmp}/examples-fpc.XXXXXX")}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

for dpr in "$here"/Inventory/Inventory.dpr "$here"/Reports/Reports.dpr; do
  name="$(basename "$dpr" .dpr)"
  units="$out/units/$name"
  mkdir -p "$units"
  # The unit search path comes from SearchPath= in the project's .dof
  # (entries separated by ';'), like the IDE would use it.
  search=()
  dof="${dpr%.dpr}.dof"
  if [[ -f "$dof" ]]; then
    IFS=';' read -r -a dirs <<<"$(sed -n 's/^SearchPath=//p' "$dof" | tr -d '\r')"
    for d in "${dirs[@]}"; do
      [[ -n "$d" ]] && search+=("-Fu$d")
    done
  fi
  echo "== $name"
  # Run from the project folder: the paths after "in" and those in the .dof
  # are relative to it.
  if ! (cd "$(dirname "$dpr")" &&
        fpc -Mdelphi -vewn "${search[@]}" -FE"$out" -FU"$units" "$(basename "$dpr")"); then
    echo "build-with-fpc.sh: $name failed to compile" >&2
    exit 1
  fi
done
echo "programs are in $out"
