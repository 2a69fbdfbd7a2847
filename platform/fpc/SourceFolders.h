#pragma once

#include "fpc/Compiler.h"

#include <set>
#include <string>
#include <vector>

namespace fpc {

// The folders of the compiler's sources (Debian's fpc-source, /usr/share/fpcsrc/VERSION)
// that hold the units of the unit path: rtl, and the src tree (else the folder) of each
// package of packages/ whose name (its fpmake.pp's AddPackage) is among unitFolders, the
// names of the unit path's folders; examples, tests and demos left out.
//
// The folders for this target come first (a folder whose path names its OS, OS family or
// CPU: linux, unix, x86_64), then the neutral ones (inc, objpas, src), then those for other
// targets (win32, watcom, amicommon, i386, ...); within each, rtl first, then the packages,
// each tree before the next, names sorted. A folder whose whole tree has its rank is one
// entry FOLDER/** (the folder and every folder below it). No tree under root: empty.
std::vector<std::string> BrowsingFolders(const std::string& root, const std::set<std::string>& unitFolders,
                                         const CompilerInfo& compiler);

// The name a package's fpmake.pp gives it (AddPackage('libxml2') in packages/libxml); ""
// when it names none or cannot be read.
std::string PackageNameOf(const std::string& fpmakeFile);

} // namespace fpc
