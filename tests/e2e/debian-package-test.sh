#!/usr/bin/env bash
# Makes the Debian package of a build, unpacks it into a temporary root as dpkg would lay
# it out, and runs the programs from there: they must find their own libraries in that
# root, none in the build, and every system library they link must come from a package
# the package depends on. Then the desktop's files: the entry, its icon and the types of
# Pascal's files as the shared MIME database reads them.
#   debian-package-test.sh BUILD_DIR EXAMPLES_DIR VERSION
set -euo pipefail
build=$1 examples=$2 version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not make the package" >&2
  exit 1
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made ${debs[*]}, not one .deb" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tolvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = devel ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
depends_on() { tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -qxF "$1"; }
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  depends_on $package || fail "Depends has no $package: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
lib=usr/lib/tolvane
for file in usr/bin/tolvane usr/bin/tolvane-ide \
  $lib/libTolvanePlatform.so $lib/libTolvaneWidgets.so $lib/libTolvaneWindowCommands.so \
  $lib/libVantor90.so $lib/libVantor60.so \
  usr/share/applications/tolvane-ide.desktop \
  usr/share/icons/hicolor/scalable/apps/tolvane-ide.svg usr/share/icons/hicolor/256x256/apps/tolvane-ide.png \
  usr/share/mime/packages/tolvane-pascal.xml usr/share/bash-completion/completions/tolvane; do
  grep -qxF "./$file" <<<"$contents" || fail "the package holds no $file"
done

root=$work/root
dpkg-deb --extract "$deb" "$root"
build_real=$(realpath "$build")

# Each program and library: a run path of $ORIGIN alone, everything resolved and every
# symbol bound, our libraries taken from the root, the system's from the packages depended on.
system_libraries=()
for file in "$root"/usr/bin/* "$root/$lib"/*.so; do
  name=${file#"$root"/}
  runpaths=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\?PATH).*\[\(.*\)\]$/\2/p' | tr ':' '\n')
  [ -n "$runpaths" ] || fail "$name has no run path"
  while read -r entry; do
    [[ -z "$entry" || "$entry" == '$ORIGIN' || "$entry" == '$ORIGIN/'* ]] || fail "$name's run path holds $entry"
  done <<<"$runpaths"

  resolved=$(env -u LD_LIBRARY_PATH ldd -r "$file" 2>&1)
  unresolved=$(grep -E 'not found|undefined symbol' <<<"$resolved" || true)
  [ -z "$unresolved" ] || fail "$name: $(wc -l <<<"$unresolved") libraries or symbols unresolved:
$(head -n 5 <<<"$unresolved")"
  for needed in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
    path=$(awk -v n="$needed" '$1 == n && $2 == "=>" && $3 != "not" {print $3}' <<<"$resolved")
    [ -n "$path" ] || continue # told above
    path=$(realpath "$path")
    case $path in
    "$build_real"/*) fail "$name takes $needed from the build: $path" ;;
    "$(realpath "$root")"/*) ;;
    *)
      if [[ "$needed" == libTolvane* ]]; then
        fail "$name takes $needed from outside the package: $path"
      else
        system_libraries+=("$path")
      fi
      ;;
    esac
  done
done
# dpkg knows a merged /usr's files under the name it installed them by: each library is asked
# for by both names, all in one query.
libraries=$(printf '%s\n' "${system_libraries[@]}" | sort -u)
names=()
for path in $libraries; do names+=("$path" "${path#/usr}"); done
owned=$(dpkg -S "${names[@]}" 2>/dev/null || true)
for path in $libraries; do
  # dpkg -S answers "PACKAGE:ARCH, PACKAGE:ARCH: PATH".
  owners=$(awk -v a="$path" -v b="${path#/usr}" '
      { n = index($0, ": /"); file = substr($0, n + 2) }
      file == a || file == b { print substr($0, 1, n - 1) }' <<<"$owned" |
    tr ',' '\n' | sed 's/^ *//; s/:.*//' | sort -u)
  [ -n "$owners" ] || fail "the programs link $path, which no package holds"
  for owner in $owners; do
    depends_on "$owner" || fail "the programs link $path of $owner, which Depends does not name: $depends"
  done
done

# The programs from the root, with a configuration home of their own, on a copy of the examples.
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen FPC=/nonexistent/fpc
unset LD_LIBRARY_PATH
cp -r "$examples" "$work/examples"
expect() { # expect WHAT EXPECTED COMMAND...
  local what=$1 expected=$2 out
  shift 2
  if ! out=$("$@" 2>"$work/err"); then
    fail "$what failed: $(cat "$work/err")"
  elif [ "$out" != "$expected" ]; then
    fail "$what printed '$out', not '$expected' $(cat "$work/err")"
  fi
}
bin=$root/usr/bin
tab=$'\t'
expect "tolvane --version" "tolvane $version" "$bin/tolvane" --version
expect "tolvane find-unit" "* StrTools.pas$tab$work/examples/Lib/StrTools.pas" \
  "$bin/tolvane" find-unit strt --library-path "$work/examples/Lib" --browsing-path ''
"$bin/tolvane" add-unit "$work/examples/Lib/StrTools.pas" Math >/dev/null 2>"$work/err" || fail "tolvane add-unit failed: $(cat "$work/err")"
grep -q '^  SysUtils, Math;' "$work/examples/Lib/StrTools.pas" || fail "tolvane add-unit did not add Math to the uses clause"
# configure shows the add-in's dialog: the window commands' module from the root loads.
expect "tolvane configure" "FindExtensions=.pas" "$bin/tolvane" configure --extensions pas
expect "tolvane-ide --version" "tolvane-ide $version" "$bin/tolvane-ide" --version
# The IDE loads each add-in from the root's library folder.
for build in 90 60; do
  if ! out=$("$bin/tolvane-ide" --check --addin $build 2>"$work/err"); then
    fail "tolvane-ide --check --addin $build failed: $out $(cat "$work/err")"
    continue
  fi
  loaded=$(sed -n 's/^tolvane-ide: add-in \(.*\) loaded$/\1/p' <<<"$out")
  [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$root/$lib/libVantor$build.so")" ] ||
    fail "tolvane-ide --check --addin $build printed '$out', not that it loaded $lib/libVantor$build.so"
done

share=$root/usr/share
entry=$share/applications/tolvane-ide.desktop
desktop-file-validate "$entry" >&2 || fail "desktop-file-validate finds fault with the desktop entry"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$bin/$exec_program" ] || fail "the desktop entry runs $exec_program, which the package does not hold in bin"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in scalable/apps/$icon.svg 256x256/apps/$icon.png; do
  [ -f "$share/icons/hicolor/$size" ] || fail "the desktop entry's icon $icon has no hicolor/$size"
done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
png=$share/icons/hicolor/256x256/apps/tolvane-ide.png
png_size=$(od -A n -t u1 -j 16 -N 8 "$png" | tr -s ' ')
[ "$png_size" = " 0 0 1 0 0 0 1 0" ] || fail "$png is not 256 by 256 pixels (bytes 16 to 23:$png_size)"

# The types as the MIME database makes them of the package's file alone; the entry may name
# only types that it or the system's own database defines.
cp -r "$share/mime" "$work/mime"
update-mime-database "$work/mime" >/dev/null 2>&1
while read -r glob type; do
  grep -qxE "[0-9]+:$type:\\*\\.$glob" "$work/mime/globs2" || fail "*.$glob is not $type in the MIME database"
done <<'EOF'
pp text/x-pascal
dpr text/x-pascal
dpk text/x-pascal
lpr text/x-pascal
inc text/x-pascal
bpg text/x-pascal-project-group
lpi application/x-lazarus-project
lpk application/x-lazarus-package
lpg application/x-lazarus-project-group
EOF
for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
  grep -qxF "$type" "$work/mime/types" || grep -qF "<mime-type type=\"$type\">" /usr/share/mime/packages/*.xml ||
    fail "the desktop entry names the type $type, which no MIME package defines"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures checks of the package failed" >&2
  exit 1
fi
echo "the package $(basename "$deb") unpacks and its programs run from there"
