#pragma once

#include <array>
#include <string_view>

// The kinds of the files that Pascal compilers and IDEs read and write, told by their
// extensions (with the full stop, compared without regard to ASCII case). A program's
// source may also be a .pas or .pp file: where a file's text is at hand, its heading
// decides (SourceHeadingOf).
namespace pascal {

// Unit sources: Delphi's .pas, and Free Pascal's .pp as well.
inline constexpr std::array<std::string_view, 2> kUnitSourceExtensions = {".pas", ".pp"};
// Compiled units: Delphi's .dcu, Free Pascal's .ppu (whose code is an .o file beside it).
inline constexpr std::array<std::string_view, 2> kCompiledUnitExtensions = {".dcu", ".ppu"};
// What Free Pascal writes beside a unit's .ppu: its object code, and the table of its
// resource strings (.rsj; .rst before version 3).
inline constexpr std::array<std::string_view, 3> kPpuCompanionExtensions = {".o", ".rsj", ".rst"};
// A unit's form: Delphi's .dfm and Lazarus's .lfm, both beside the unit under its name.
inline constexpr std::array<std::string_view, 2> kFormFileExtensions = {".dfm", ".lfm"};
// Programs as IDEs name them: Delphi's .dpr, Lazarus's .lpr.
inline constexpr std::array<std::string_view, 2> kProgramExtensions = {".dpr", ".lpr"};

// The last extension of the file name's last part, with its full stop; empty without one.
std::string_view FileExtensionOf(std::string_view fileName);

bool IsUnitSourceFile(std::string_view fileName);
bool IsCompiledUnitFile(std::string_view fileName);
bool IsFormFile(std::string_view fileName);
bool IsProgramFile(std::string_view fileName);

// The unit sources' extensions as messages name them.
inline constexpr const char *kUnitSourceExtensionsText = ".pas or .pp";

} // namespace pascal
