#pragma once

#include "fpc/Compiler.h"
#include "host/ProjectFile.h"
#include "host/ProjectGroupFile.h"
#include "host/UnitHeading.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

// The project files of the Free Pascal IDE, XML under <CONFIG>: a project (.lpi) lists its
// units under <ProjectOptions><Units>, each a <Unit> (older files: <Unit0>, <Unit1>, ...)
// with <Filename Value=".."/>, <IsPartOfProject Value="True"/> and <UnitName Value=".."/>;
// its main unit, the program source (.lpr) whose uses clause names the units, is one of
// them. A package (.lpk) lists its files under <Package><Files> as <Item> (<Item1>, ...).
// File names are relative to the file's folder.

// Reads a project (.lpi) or package (.lpk). The modules are the units that are part of the
// project, the main unit left out: it is the project's source. The options are the search
// paths of <CompilerOptions><SearchPaths>: OtherUnitFiles as "UnitDir", IncludeFiles as
// "IncludeDir", UnitOutputDirectory as "UnitOutputDir", absolute and ';'-separated, their
// macros expanded for target (the compiler's); an entry with a macro that cannot be
// expanded is left out, and told in the notices. rtl::EFileReadError naming the file and
// the line for a file that cannot be read, is no XML or is no such file.
ProjectFile ReadLazarusProject(const std::string &fileName, const std::optional<fpc::CompilerInfo> &target);

// Reads a project group (.lpg): its targets' .lpi and .lpk files, in order, absolute.
ProjectGroupFile ReadLazarusProjectGroup(const std::string &fileName);

// One unit entry of a project's or package's text, as the rename edits it: the file name as
// written, and the bytes of the values of its Filename and UnitName (Length -1 where
// there is none to edit).
struct LazarusUnitEntry {
  std::string FileName;
  TextSpan FileNameValue{0, -1};
  TextSpan UnitNameValue{0, -1};
};
// The unit entries of a project's or package's text; none for a text that cannot be read.
std::vector<LazarusUnitEntry> LocateLazarusUnitEntries(const std::string &text, const std::string &fileName);

// A value as it is written between the quotes of an attribute.
std::string XmlAttributeText(const std::string &value);

} // namespace host
