#!/usr/bin/env bash
# Installs what is missing, builds, and shows the example group. Where a display answers,
# it starts the IDE on the group, with the add-in loaded. Elsewhere (or with --cli or
# --json) it runs the command-line tool on the group: the uses clauses of every project and
# unit (a summary; with --json, the JSON of 'tolvane uses --lines'), the tokens of one unit,
# and two additions of a unit shown as diffs (dry runs: the examples stay as they are).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

json=false cli=false
for argument in "$@"; do
  case "$argument" in
    --json) json=true cli=true ;;
    --cli) cli=true ;;
    *) echo "usage: bash scripts/examples.sh [--cli] [--json]" >&2; exit 2 ;;
  esac
done

# Sets no_display to why no window can be shown here, or to nothing where one can: an X
# server that answers (xdotool asks it for its size), or else a Wayland compositor's socket.
find_display() {
  local socket
  no_display=""
  if [ -n "${DISPLAY:-}" ]; then
    timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    no_display="\$DISPLAY=$DISPLAY does not answer"
  fi
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    socket=$WAYLAND_DISPLAY
    [[ "$socket" == /* ]] || socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket
    if [ -S "$socket" ]; then
      no_display=""
      # Without an X server, Qt needs its Wayland plugin, and must not try X first.
      bash scripts/bootstrap.sh qt6-wayland
      export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-wayland}
      return 0
    fi
    no_display="${no_display:+$no_display, }\$WAYLAND_DISPLAY=$WAYLAND_DISPLAY has no socket"
  fi
  [ -n "$no_display" ] || no_display="\$DISPLAY is not set"
}

bash scripts/bootstrap.sh
mkdir -p build
log=build/examples-build.log
# The targets named, nothing else; the compiler's output only when the build fails.
build() {
  if ! bash scripts/build.sh release "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "examples.sh: the build failed; its whole output is in $log" >&2
    exit 1
  fi
}

if ! $cli; then
  find_display
  if [ -z "$no_display" ]; then
    # The IDE loads the add-in itself, from the build's lib folder beside its bin.
    echo "building build/release/bin/tolvane-ide and the add-ins (a few minutes the first time)"
    build tolvane-ide Vantor90 Vantor60
    groups=(examples/*.bpg)
    echo "starting the IDE on ${groups[*]} with the add-in Vantor90; close its window to end"
    exec build/release/bin/tolvane-ide --addin 90 "${groups[@]}"
  fi
  echo "examples: no display ($no_display): running the command-line tool on the examples instead"
fi

# The tool and the window commands' module it loads.
echo "building build/release/bin/tolvane (a minute or two the first time)"
build tolvane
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
