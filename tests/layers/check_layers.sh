#!/usr/bin/env bash
# Every include of the tree's own headers follows the layers of docs/architecture.md: a folder
# includes only itself and the folders it may use. Prints each include that does not, with
# its file and line, and fails then.
set -euo pipefail
root="${1:?usage: check_layers.sh REPOSITORY}"
cd "$root"

declare -A allowed=(
  [platform/pascal]="pascal"
  [platform/rtl]="rtl"
  [platform/ota]="ota rtl"
  [platform/vcl]="vcl rtl"
  [platform/widgets]="widgets vcl rtl"
  [platform/fpc]="fpc rtl"
  [platform/host]="host fpc pascal ota rtl vcl"
  [src/settings]="settings rtl"
  [src/ide]="ide ota rtl"
  [src/usesedit]="usesedit ide pascal ota rtl vcl"
  [src/rename]="rename ide pascal ota rtl vcl"
  [src/declarations]="declarations pascal rtl"
  [src/unitsearch]="unitsearch ide settings usesedit pascal ota rtl vcl widgets"
  [src/projectsearch]="projectsearch unitsearch ide settings usesedit pascal ota rtl vcl widgets"
  [src/shell]="shell projectsearch unitsearch rename usesedit ide settings pascal ota rtl vcl widgets"
  [apps/tolvane-ide/editor]="editor host pascal ota rtl vcl"
  [apps/tolvane-ide]="window editor host fpc pascal ota rtl vcl widgets"
)

status=0
for folder in "${!allowed[@]}"; do
  [[ -d "$folder" ]] || { echo "$folder: no such folder (the table above is out of date)"; status=1; continue; }
  while IFS=: read -r file line include; do
    # The folder the include names (bash's own match: a sed for each of some thousand
    # includes took seconds).
    used=""
    [[ $include =~ .*\#include\ \"([A-Za-z]+)/ ]] && used=${BASH_REMATCH[1]}
    if [[ " ${allowed[$folder]} " != *" $used "* ]]; then
      echo "$file:$line: $folder may not include $used/ (${include})"
      status=1
    fi
  done < <(grep -rnE '#include "[A-Za-z]+/' "$folder" --include='*.h' --include='*.cpp' --include='*.def' || true)
done

# The core runtime loads without a window system: no Qt module above Core below the widgets.
while IFS= read -r hit; do
  echo "$hit: the core runtime and the scanner use Qt Core alone"
  status=1
done < <(grep -rnE '#include <Q(Widget|Application|Gui|Dialog|Label|Push|Line|List|Screen|Window|Pixmap|Image|Font|Palette)' \
           platform/pascal platform/rtl platform/ota platform/vcl platform/host src/settings || true)

# The scanner is plain C++: no Qt at all.
if grep -rnE '#include <Q' platform/pascal; then
  echo "platform/pascal: the scanner includes the standard library only"
  status=1
fi
exit $status
