#!/usr/bin/env bash
# Installs the system packages that building and testing need, and those named as its
# arguments, where they are missing. Debian or Ubuntu; runs apt-get as root or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang lld  # the build (clang for the fuzzers, lld to link the builds CI makes)
  libgtest-dev libgmock-dev         # the tests
  fp-compiler fp-units-fcl          # Free Pascal: the example group's compile test and the scanner peer
  fpc-source                        # Free Pascal's sources: the uses-clause moves checked over a real tree
  qt6-base-dev qt6-qpa-plugins      # Qt 6 Widgets and its window-system platforms (offscreen for the tests)
  fonts-liberation2                 # the sans-serif face the dialogs fall back to
  xvfb xdotool                      # the IDE's window tests under a real X server, keys sent through it
  dpkg-dev desktop-file-utils shared-mime-info  # the Debian package: its dependencies read off the
                                                # programs, its desktop entry and MIME types checked
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
