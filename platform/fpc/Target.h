#pragma once

#include "fpc/Compiler.h"

#include <set>
#include <string>
#include <string_view>

namespace fpc {

// The symbols the compiler defines for its target before it reads its configuration, as far
// as a configuration tests them (FPC, VER3, VER3_2, VER3_2_2, CPUX86_64, CPUAMD64, CPU64,
// LINUX, UNIX, ...); upper case, as the configuration's conditionals compare them.
std::set<std::string> PredefinedSymbols(const CompilerInfo& compiler);

// The text with the configuration's macros ($fpcversion, $fpcfullversion, $fpctarget,
// $fpccpu, $fpcos, $fpcsubarch, $fpcmemorymodel; case ignored) replaced by their values.
struct MacroExpansion {
  std::string Text;
  std::string Unexpanded; // the first macro that has no value here, as written; "" when none
};
MacroExpansion ExpandMacros(std::string_view text, const CompilerInfo& compiler);

// Whether a folder's name marks its sources as meant for this target (linux, unix,
// x86_64), for another (win32, watcom, amicommon, i386, arm, ...), or for none.
enum class TargetMark { kThisTarget, kNeutral, kOtherTarget };
TargetMark MarkOfFolderName(std::string_view name, const CompilerInfo& compiler);

} // namespace fpc
