#include "host/ProjectOptions.h"

#include "host/HostPaths.h"
#include "rtl/FileText.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <filesystem>
#include <strings.h>

namespace host {
namespace {

// The options file beside the project; its name may differ from the project's in case.
std::string FindOptionsFile(const std::string& projectFileName) {
  namespace fs = std::filesystem;
  const fs::path project(projectFileName);
  const std::string wanted = project.stem().string() + ".dof";
  const fs::path exact = project.parent_path() / wanted;
  std::error_code error;
  // The exact spelling is tried first, which spares reading the folder.
  if (fs::is_regular_file(exact, error)) return exact.string();
  for (fs::directory_iterator it(project.parent_path().empty() ? fs::path(".") : project.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    if (::strcasecmp(it->path().filename().c_str(), wanted.c_str()) == 0 && it->is_regular_file(error))
      return it->path().string();
  }
  return {};
}

// Section and key are matched without regard to case, and the first match wins. A missing key and
// an empty value both give an empty string.
std::string IniValue(const std::string& text, const char* section, const char* key) {
  bool inSection = false;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) end = text.size();
    const std::string line = rtl::Trim(text.substr(from, end - from));
    from = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // For `[Directories]` the bracket is at 12, so 11 characters from position 1 are compared. A
      // heading without a closing bracket ends the current section.
      inSection = close != std::string::npos && ::strcasecmp(line.substr(1, close - 1).c_str(), section) == 0;
      continue;
    }
    const auto equals = line.find('=');
    if (inSection && equals != std::string::npos && ::strcasecmp(rtl::Trim(line.substr(0, equals)).c_str(), key) == 0)
      return rtl::Trim(line.substr(equals + 1));
  }
  return {};
}

// Relative entries name folders relative to the project, wherever the host was started;
// entries with a macro are left for the reader to expand, or left out where no reader
// expands them.
std::string ResolveSearchPath(const std::string& searchPath, const std::string& projectFolder, bool keepMacros) {
  std::string result;
  for (const std::string& written : rtl::SplitPathList(searchPath)) {
    const std::string entry = rtl::Trim(written);
    const bool macro = entry.find("$(") != std::string::npos;
    if (entry.empty() || (macro && !keepMacros)) continue;
    if (!result.empty()) result += ';';
    result += macro ? entry : ResolveFileName(projectFolder, entry);
  }
  return result;
}

} // namespace

// Orders names without regard to case, so spellings that differ only in case share one value.
bool ProjectOptions::NoCase::operator()(const std::string& a, const std::string& b) const {
  return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

ProjectOptions ProjectOptions::ReadForProject(const std::string& projectFileName) {
  ProjectOptions options;
  const std::string optionsFile = FindOptionsFile(projectFileName);
  if (optionsFile.empty()) return options;
  const std::string text = rtl::ReadFileBytes(optionsFile);
  const std::string folder = FolderOfFile(projectFileName);
  const std::string searchPath = IniValue(text, "Directories", "SearchPath");
  if (!searchPath.empty()) options.SetOptionValue("UnitDir", ResolveSearchPath(searchPath, folder, true));
  // Where the compiled units go; its readers delete from it, so an entry whose macro the host
  // cannot expand is left out rather than taken for a folder of that name.
  const std::string outputDir = IniValue(text, "Directories", "UnitOutputDir");
  if (!outputDir.empty()) options.SetOptionValue("UnitOutputDir", ResolveSearchPath(outputDir, folder, false));
  return options;
}

// An unknown name gives an empty string, the same as an option set to empty.
std::string ProjectOptions::GetOptionValue(const std::string& name) const {
  const auto it = FValues.find(name);
  return it == FValues.end() ? std::string() : it->second;
}

void ProjectOptions::SetOptionValue(const std::string& name, const std::string& value) { FValues[name] = value; }

} // namespace host
