/*
 * Answers three questions about a compiler's target: which symbols it predefines, what the
 * configuration's macros expand to, and whether a folder name marks sources for this target or
 * another. The answers come from the CompilerInfo passed in and from constant name tables; nothing
 * is kept between calls. System and processor names are compared with lower-case literals, so
 * CompilerInfo must hold them in lower case.
 */
#include "fpc/Target.h"

#include "rtl/TextCase.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace fpc {
namespace {

// The operating systems and their families that name folders of the sources.
const std::set<std::string>& OsNames() {
  static const std::set<std::string> names = {
      "aix",        "amicommon", "amiga",     "android",  "aros",       "atari",    "beos",     "bsd",
      "darwin",     "dragonfly", "embedded",  "emx",      "freebsd",    "freertos", "gba",      "go32v2",
      "haiku",      "human68k",  "iphonesim", "java",     "linux",      "macos",    "macosx",   "morphos",
      "msdos",      "msxdos",    "nativent",  "nds",      "netbsd",     "netware",  "netwlibc", "openbsd",
      "os2",        "os2commn",  "palmos",    "qnx",      "sinclairql", "solaris",  "symbian",  "unix",
      "wasi",       "watcom",    "wii",       "win",      "win16",      "win32",    "win64",    "wince",
      "zxspectrum", "winall",    "wininc",    "netwcomn", "symbianinc", "uiqinc",   "dos"};
  return names;
}

// Holds family names such as riscv, x86 and ppcgen besides single processors. A family that
// OwnNames adds for a processor must stand here too, or its folder would count as neutral for the
// other targets.
const std::set<std::string>& CpuNames() {
  static const std::set<std::string> names = {
      "aarch64", "arm",      "avr",    "i386",    "i8086",     "jvm",   "loongarch64", "m68k",    "mips",
      "mips64",  "mips64el", "mipsel", "powerpc", "powerpc64", "riscv", "riscv32",     "riscv64", "sparc",
      "sparc64", "wasm32",   "x86",    "x86_64",  "xtensa",    "z80",   "sparcgen",    "ppcgen"};
  return names;
}

bool IsUnix(const std::string& os) {
  static const std::set<std::string> unixes = {"linux",     "freebsd", "netbsd", "openbsd", "darwin",
                                               "dragonfly", "solaris", "aix",    "haiku",   "android",
                                               "iphonesim", "qnx",     "beos"};
  return unixes.count(os) != 0;
}

bool IsBsd(const std::string& os) {
  return os == "freebsd" || os == "netbsd" || os == "openbsd" || os == "darwin" || os == "dragonfly";
}

// The names under which the sources for this target's OS and CPU are kept.
std::set<std::string> OwnNames(const CompilerInfo& compiler) {
  // The exact names come first, then each family that matches: x86_64 on win64 ends with win64,
  // x86_64, win, winall, wininc and x86.
  std::set<std::string> names = {compiler.Os, compiler.Cpu};
  if (IsUnix(compiler.Os))
    names.insert("unix");
  if (IsBsd(compiler.Os))
    names.insert("bsd");
  if (compiler.Os == "win32" || compiler.Os == "win64" || compiler.Os == "wince")
    names.insert({"win", "winall", "wininc"});
  if (compiler.Os == "netware" || compiler.Os == "netwlibc")
    names.insert("netwcomn");
  if (compiler.Os == "amiga" || compiler.Os == "aros" || compiler.Os == "morphos")
    names.insert("amicommon");
  if (compiler.Os == "os2" || compiler.Os == "emx")
    names.insert("os2commn");
  if (compiler.Cpu == "x86_64" || compiler.Cpu == "i386" || compiler.Cpu == "i8086")
    names.insert("x86");
  if (compiler.Cpu == "riscv32" || compiler.Cpu == "riscv64")
    names.insert("riscv");
  if (compiler.Cpu == "sparc" || compiler.Cpu == "sparc64")
    names.insert("sparcgen");
  if (compiler.Cpu == "powerpc" || compiler.Cpu == "powerpc64")
    names.insert("ppcgen");
  return names;
}

// The word size behind symbols such as CPU64: x86_64 gives 64, i8086 gives 16, and a processor in
// neither list, such as i386, falls through to 32. A new 64-bit processor must therefore be added
// to the set.
int CpuBits(const std::string& cpu) {
  static const std::set<std::string> wide = {"x86_64",   "aarch64", "powerpc64",   "sparc64", "mips64",
                                             "mips64el", "riscv64", "loongarch64", "ia64",    "alpha"};
  if (wide.count(cpu) != 0)
    return 64;
  if (cpu == "i8086" || cpu == "avr" || cpu == "z80")
    return 16;
  return 32;
}

// What the compiler gives for $fpcsubarch: the default CPU type of its target, known here
// for the targets it was checked on; else nothing, and the macro stays unexpanded.
std::string SubArchOf(const std::string& cpu) {
  if (cpu == "x86_64")
    return "athlon64";
  return {};
}

// The empty result for i8086 makes ExpandMacros leave $fpcmemorymodel as written and report it.
std::string MemoryModelOf(const std::string& cpu) { return cpu == "i8086" ? std::string() : "flat"; }

// The cast is needed because std::isalnum is undefined for negative values, which bytes above 127
// have where char is signed.
bool IsMacroChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

std::set<std::string> PredefinedSymbols(const CompilerInfo& compiler) {
  std::set<std::string> symbols = {"FPC"};
  // VER3, VER3_2, VER3_2_2 from 3.2.2.
  std::string version = "VER";
  // Each dot stores the prefix built so far and then becomes an underscore: 3.2.2 stores VER3 at
  // the first dot and VER3_2 at the second. No dot follows the full VER3_2_2, so it is stored
  // after the loop.
  for (const char c : compiler.Version) {
    if (c == '.')
      symbols.insert(version);
    version += c == '.' ? '_' : c;
  }
  symbols.insert(version);
  const std::string cpu = rtl::UpperCase(compiler.Cpu);
  symbols.insert("CPU" + cpu);
  symbols.insert("CPU" + std::to_string(CpuBits(compiler.Cpu)));
  if (compiler.Cpu == "x86_64")
    symbols.insert({"CPUAMD64", "CPUX64", "CPUX86"});
  if (compiler.Cpu == "i386")
    symbols.insert({"CPU86", "CPU87", "CPUX86"});
  if (compiler.Cpu == "powerpc")
    symbols.insert("CPUPOWERPC32");
  const std::string os = rtl::UpperCase(compiler.Os);
  symbols.insert(os);
  if (IsUnix(compiler.Os))
    symbols.insert({"UNIX", "HASUNIX"});
  if (IsBsd(compiler.Os))
    symbols.insert("BSD");
  if (compiler.Os == "win32" || compiler.Os == "win64" || compiler.Os == "wince")
    symbols.insert({"WINDOWS", "MSWINDOWS"});
  if (compiler.Cpu == "x86_64" || compiler.Cpu == "i386" || compiler.Cpu == "aarch64" || compiler.Cpu == "riscv64" ||
      compiler.Cpu == "riscv32" || compiler.Cpu == "mipsel" || compiler.Cpu == "mips64el")
    symbols.insert({"ENDIAN_LITTLE", "FPC_LITTLE_ENDIAN"});
  return symbols;
}

MacroExpansion ExpandMacros(std::string_view text, const CompilerInfo& compiler) {
  const std::pair<const char*, std::string> values[] = {{"fpcversion", compiler.Version},
                                                        {"fpcfullversion", compiler.FullVersion},
                                                        {"fpctarget", compiler.Target()},
                                                        {"fpccpu", compiler.Cpu},
                                                        {"fpcos", compiler.Os},
                                                        {"fpcsubarch", SubArchOf(compiler.Cpu)},
                                                        {"fpcmemorymodel", MemoryModelOf(compiler.Cpu)}};
  MacroExpansion result;
  std::size_t done = 0;
  // The input before done is already copied or replaced, and the search resumes there. Inserted
  // values are not scanned again, so a dollar sign inside one stays as it is.
  for (std::size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', done)) {
    std::size_t end = at + 1;
    // The name runs as far as letters, digits and underscores go: in $fpccpu-$fpcos the hyphen
    // ends the first name, while $fpccpu_x is looked up whole and stays unexpanded.
    while (end < text.size() && IsMacroChar(text[end]))
      ++end;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    result.Text.append(text.substr(done, at - done));
    done = end;
    const auto known = std::find_if(std::begin(values), std::end(values),
                                    [&](const auto& value) { return rtl::SameText(value.first, name); });
    // An unknown name and a known one without a value are treated alike: the text stays, dollar
    // sign included, and the first such macro is remembered. A lone dollar sign has an empty name
    // and goes the same way.
    if (known != std::end(values) && !known->second.empty()) {
      result.Text += known->second;
    } else {
      result.Text.append(text.substr(at, end - at));
      if (result.Unexpanded.empty())
        result.Unexpanded = std::string(text.substr(at, end - at));
    }
  }
  result.Text.append(text.substr(done));
  return result;
}

TargetMark MarkOfFolderName(std::string_view name, const CompilerInfo& compiler) {
  const std::string lower = rtl::LowerCase(name);
  // The own names must be tested first, since linux is also in OsNames and would otherwise count
  // as another target's even on linux. For x86_64 on linux, Unix gives kThisTarget, win32 gives
  // kOtherTarget, and src, which is in no table, gives kNeutral.
  if (OwnNames(compiler).count(lower) != 0)
    return TargetMark::kThisTarget;
  if (OsNames().count(lower) != 0 || CpuNames().count(lower) != 0)
    return TargetMark::kOtherTarget;
  return TargetMark::kNeutral;
}

} // namespace fpc
