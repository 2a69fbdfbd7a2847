#include "host/LazarusFiles.h"

#include "host/HostPaths.h"
#include "host/XmlElements.h"
#include "pascal/PascalFiles.h"
#include "rtl/FileText.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <cctype>
#include <map>

namespace host {
namespace {

[[noreturn]] void NotALazarusFile(const std::string &fileName, int line, const std::string &why) {
  throw rtl::EFileReadError("Cannot read file \"" + fileName + "\": line " + std::to_string(line) + ": " + why);
}

// The <CONFIG> root of a Lazarus file and its one element of the kind (ProjectOptions,
// Package, ProjectGroup), which tells the file apart from any other XML.
const XmlElement &KindElement(const XmlElement &root, const std::string &fileName, const std::string &kind,
                              const std::string &what) {
  if (!rtl::SameText(root.Name, "CONFIG"))
    NotALazarusFile(fileName, root.Line,
                    "it is no Lazarus " + what + ": its root element is <" + root.Name + ">, not <CONFIG>");
  const XmlElement *element = root.Child(kind);
  if (element == nullptr)
    NotALazarusFile(fileName, root.Line, "it is no Lazarus " + what + ": <CONFIG> holds no <" + kind + ">");
  return *element;
}

XmlElement ReadLazarusXml(const std::string &fileName) {
  return ReadXmlElements(rtl::ReadFileBytes(fileName), fileName);
}

// An element of a list: the name alone, or the older form with its index (Unit0, Item1).
bool IsListEntry(const std::string &name, const std::string &entry) {
  if (name.size() < entry.size() || !rtl::SameText(name.substr(0, entry.size()), entry))
    return false;
  for (std::size_t i = entry.size(); i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

std::vector<const XmlElement *> ListEntries(const XmlElement *list, const std::string &entry) {
  std::vector<const XmlElement *> entries;
  if (list == nullptr)
    return entries;
  for (const XmlElement &child : list->Children)
    if (IsListEntry(child.Name, entry))
      entries.push_back(&child);
  return entries;
}

// The unit entries of a project's <Units> or a package's <Files>.
std::vector<const XmlElement *> UnitEntryElements(const XmlElement &root) {
  if (const XmlElement *project = root.Child("ProjectOptions"))
    return ListEntries(project->Child("Units"), "Unit");
  if (const XmlElement *package = root.Child("Package"))
    return ListEntries(package->Child("Files"), "Item");
  return {};
}

bool IsTrue(const std::string &value) { return rtl::SameText(value, "True"); }

// The macros a project's paths may name, by name without case; the value of one that
// cannot be expanded is the reason.
class TMacros {
public:
  void Set(const std::string &name, std::string value) { FValues[rtl::LowerCase(name)] = {true, std::move(value)}; }
  void Unknown(const std::string &name, std::string why) { FValues[rtl::LowerCase(name)] = {false, std::move(why)}; }

  // The text with its macros replaced; nothing, with why, when one cannot be expanded.
  std::optional<std::string> Expand(const std::string &text, std::string &why) const {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '$') {
        result += text[i];
        continue;
      }
      if (i + 1 < text.size() && text[i + 1] == '$') {
        result += '$';
        ++i;
        continue;
      }
      // $(Name), or a function of the IDE such as $Env(HOME) or $PkgDir(LCL).
      std::size_t open = i + 1;
      while (open < text.size() && std::isalnum(static_cast<unsigned char>(text[open])))
        ++open;
      const std::size_t close = open < text.size() && text[open] == '(' ? text.find(')', open) : std::string::npos;
      if (close == std::string::npos) {
        result += text[i];
        continue;
      }
      const std::string macro = text.substr(i, close + 1 - i);
      const auto found =
          open == i + 1 ? FValues.find(rtl::LowerCase(text.substr(open + 1, close - open - 1))) : FValues.end();
      if (found == FValues.end()) {
        why = macro + " is no macro the host can expand";
        return std::nullopt;
      }
      if (!found->second.Known) {
        why = macro + " " + found->second.Text;
        return std::nullopt;
      }
      result += found->second.Text;
      i = close;
    }
    return result;
  }

private:
  struct TValue {
    bool Known;
    std::string Text;
  };
  std::map<std::string, TValue> FValues;
};

TMacros CompilerMacros(const std::optional<fpc::CompilerInfo> &target) {
  TMacros macros;
  if (!target) {
    for (const char *name : {"TargetCPU", "TargetOS", "SrcOS", "FPCVer"})
      macros.Unknown(name, "needs the compiler's target, and no fpc answered");
    return macros;
  }
  macros.Set("TargetCPU", target->Cpu);
  macros.Set("TargetOS", target->Os);
  macros.Set("FPCVer", target->Version);
  const std::string os = rtl::LowerCase(target->Os);
  if (os.starts_with("win"))
    macros.Set("SrcOS", "win");
  else if (os != "go32v2" && os != "msdos" && os != "os2" && os != "emx")
    macros.Set("SrcOS", "unix");
  else
    macros.Unknown("SrcOS", "has no value for " + target->Os);
  return macros;
}

// A folder as a search path names it, without a separator at its end.
std::string FolderEntry(const std::string &folder, const std::string &entry) {
  std::string resolved = ResolveFileName(folder, entry);
  while (resolved.size() > 1 && resolved.back() == '/')
    resolved.pop_back();
  return resolved;
}

// Reads the search paths of <CompilerOptions><SearchPaths> into options. outDirMacro names
// the macro that stands for the unit output folder (ProjOutDir, PkgOutDir).
void ReadSearchPaths(const XmlElement *compilerOptions, const std::string &fileName, TMacros macros,
                     const char *outDirMacro, ProjectOptions &options, std::vector<ProjectNotice> &notices) {
  const std::string folder = FolderOfFile(fileName);
  const XmlElement *paths = compilerOptions != nullptr ? compilerOptions->Child("SearchPaths") : nullptr;
  // The output folder first: the other paths may name it. Without one, units go beside the
  // project.
  macros.Set(outDirMacro, folder + "/");
  const struct {
    const char *Element;
    const char *Option;
  } kPaths[] = {
      {"UnitOutputDirectory", "UnitOutputDir"}, {"OtherUnitFiles", "UnitDir"}, {"IncludeFiles", "IncludeDir"}};
  for (const auto &path : kPaths) {
    const XmlElement *element = paths != nullptr ? paths->Child(path.Element) : nullptr;
    const XmlAttribute *value = element != nullptr ? element->Attribute("Value") : nullptr;
    if (value == nullptr)
      continue;
    std::string result;
    for (const std::string &written : rtl::SplitPathList(value->Value)) {
      const std::string entry = rtl::Trim(written);
      if (entry.empty())
        continue;
      std::string why;
      const std::optional<std::string> expanded = macros.Expand(entry, why);
      if (!expanded) {
        notices.push_back({fileName, element->Line,
                           std::string(path.Element) + " entry \"" + entry + "\" left out of the project's " +
                               path.Option + ": " + why});
        if (rtl::SameText(path.Element, "UnitOutputDirectory"))
          macros.Unknown(outDirMacro, "names " + entry + ", and " + why);
        continue;
      }
      if (!result.empty())
        result += ';';
      result += FolderEntry(folder, *expanded);
    }
    if (result.empty())
      continue;
    options.SetOptionValue(path.Option, result);
    if (rtl::SameText(path.Element, "UnitOutputDirectory"))
      macros.Set(outDirMacro, result + "/");
  }
}

// Lazarus also takes the old .p for a unit source.
bool IsPascalSource(const std::string &fileName) {
  return pascal::IsUnitSourceFile(fileName) || pascal::IsProgramFile(fileName) || rtl::HasFileExt(fileName, ".p");
}

ProjectFile ReadProjectOptions(const std::string &fileName, const XmlElement &root,
                               const std::optional<fpc::CompilerInfo> &target) {
  const XmlElement &project = KindElement(root, fileName, "ProjectOptions", "project");
  const std::string folder = FolderOfFile(fileName);
  const std::vector<const XmlElement *> units = ListEntries(project.Child("Units"), "Unit");
  // The main unit is named by its index among the units; files that leave it out keep it
  // first, where the IDE puts the program.
  int mainIndex = -1;
  const XmlElement *general = project.Child("General");
  const std::string mainUnit = general != nullptr ? general->ValueOf("MainUnit") : std::string();
  if (!mainUnit.empty()) {
    try {
      mainIndex = std::stoi(mainUnit);
    } catch (const std::exception &) {
      mainIndex = -1;
    }
  } else {
    for (std::size_t i = 0; i < units.size() && mainIndex < 0; ++i)
      if (IsTrue(units[i]->ValueOf("IsPartOfProject"))) {
        const std::string name = units[i]->ValueOf("Filename");
        if (pascal::IsProgramFile(name))
          mainIndex = static_cast<int>(i);
        break;
      }
  }
  std::string source;
  std::vector<std::string> modules;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::string written = units[i]->ValueOf("Filename");
    if (written.empty())
      continue;
    const std::string name = ResolveFileName(folder, written);
    // A project holds other files too (include files, texts): they are no units, and the
    // rename corrects no reference in them, as in a package.
    if (static_cast<int>(i) == mainIndex)
      source = name;
    else if (IsTrue(units[i]->ValueOf("IsPartOfProject")) && IsPascalSource(written))
      modules.push_back(name);
  }
  ProjectOptions options;
  std::vector<ProjectNotice> notices;
  TMacros macros = CompilerMacros(target);
  macros.Set("ProjPath", folder + "/");
  ReadSearchPaths(root.Child("CompilerOptions"), fileName, macros, "ProjOutDir", options, notices);
  return ProjectFile(fileName, source, std::move(modules), std::move(options), std::move(notices));
}

ProjectFile ReadPackage(const std::string &fileName, const XmlElement &root,
                        const std::optional<fpc::CompilerInfo> &target) {
  const XmlElement &package = KindElement(root, fileName, "Package", "package");
  const std::string folder = FolderOfFile(fileName);
  std::vector<std::string> modules;
  for (const XmlElement *item : ListEntries(package.Child("Files"), "Item")) {
    const std::string written = item->ValueOf("Filename");
    const std::string type = item->ValueOf("Type");
    // Include files, form files and other files of the package are no units.
    const bool unit =
        type.empty() ? IsPascalSource(written) : rtl::SameText(type, "Unit") || rtl::SameText(type, "Main Unit");
    if (!written.empty() && unit)
      modules.push_back(ResolveFileName(folder, written));
  }
  ProjectOptions options;
  std::vector<ProjectNotice> notices;
  ReadSearchPaths(package.Child("CompilerOptions"), fileName, CompilerMacros(target), "PkgOutDir", options, notices);
  return ProjectFile(fileName, {}, std::move(modules), std::move(options), std::move(notices));
}

} // namespace

ProjectFile ReadLazarusProject(const std::string &fileName, const std::optional<fpc::CompilerInfo> &target) {
  const std::string name = ResolveFileName(".", fileName);
  const XmlElement root = ReadLazarusXml(name);
  if (rtl::HasFileExt(name, ".lpk"))
    return ReadPackage(name, root, target);
  return ReadProjectOptions(name, root, target);
}

ProjectGroupFile ReadLazarusProjectGroup(const std::string &fileName) {
  const std::string name = ResolveFileName(".", fileName);
  const XmlElement root = ReadLazarusXml(name);
  const XmlElement &group = KindElement(root, name, "ProjectGroup", "project group");
  const std::string folder = FolderOfFile(name);
  std::vector<std::string> projects;
  for (const XmlElement *target : ListEntries(group.Child("Targets"), "Target")) {
    const XmlAttribute *file = target->Attribute("FileName");
    // A group within the group is no project of its own.
    if (file != nullptr && IsProjectFileName(file->Value) && IsLazarusFileName(file->Value))
      projects.push_back(ResolveFileName(folder, file->Value));
  }
  return ProjectGroupFile(name, std::move(projects));
}

std::vector<LazarusUnitEntry> LocateLazarusUnitEntries(const std::string &text, const std::string &fileName) {
  std::vector<LazarusUnitEntry> entries;
  XmlElement root;
  try {
    root = ReadXmlElements(text, fileName);
  } catch (const rtl::Exception &) {
    return entries;
  }
  for (const XmlElement *element : UnitEntryElements(root)) {
    LazarusUnitEntry entry;
    const XmlElement *file = element->Child("Filename");
    const XmlAttribute *fileValue = file != nullptr ? file->Attribute("Value") : nullptr;
    if (fileValue == nullptr)
      continue;
    entry.FileName = fileValue->Value;
    entry.FileNameValue = fileValue->ValueSpan;
    if (const XmlElement *unit = element->Child("UnitName"))
      if (const XmlAttribute *unitValue = unit->Attribute("Value"))
        entry.UnitNameValue = unitValue->ValueSpan;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string XmlAttributeText(const std::string &value) {
  std::string text;
  for (const char c : value) {
    switch (c) {
    case '&':
      text += "&amp;";
      break;
    case '<':
      text += "&lt;";
      break;
    case '>':
      text += "&gt;";
      break;
    case '"':
      text += "&quot;";
      break;
    case '\'':
      text += "&apos;";
      break;
    default:
      text += c;
    }
  }
  return text;
}

} // namespace host
