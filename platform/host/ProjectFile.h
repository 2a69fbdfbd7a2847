#pragma once

#include "host/ProjectOptions.h"
#include "host/UnitHeading.h"

#include <string>
#include <vector>

namespace host {

// A project as its .dpr (program or library) or .dpk (package) file describes it: the
// modules are the `Name in 'file'` entries of the program's uses clause or the package's
// contains clause, their file names resolved against the project's folder.
class ProjectFile {
public:
  // Throws rtl::Exception when the file cannot be read.
  static ProjectFile Read(const std::string& fileName);

  const std::string& FileName() const { return FFileName; }
  const std::vector<std::string>& ModuleFileNames() const { return FModuleFileNames; }
  const ProjectOptions& Options() const { return FOptions; }

private:
  std::string FFileName;
  std::vector<std::string> FModuleFileNames;
  ProjectOptions FOptions;
};

// The file names that a project's source names with `in 'file'`, as written, in order.
std::vector<std::string> ModuleEntriesOfProjectSource(const std::string& text, bool isPackage);

// One `in 'file'` of a project's source: the file name as written (quotes taken off) and the
// whole string literal, quotes included.
struct ProjectModuleEntry {
  std::string FileName;
  TextSpan Literal;
};
std::vector<ProjectModuleEntry> LocateModuleEntriesOfProjectSource(const std::string& text, bool isPackage);

// The string literal that names newFileName in a project entry that was written as
// `written`, in the entry's own form: when the file stays in its folder only the name part
// changes (a relative name stays relative, backslashes stay); a file in another folder is
// named relative to the project's folder, or absolutely when the entry was absolute, with
// the separator the entry used.
std::string RenamedModuleEntryLiteral(const std::string& written, const std::string& oldFileName,
                                      const std::string& newFileName, const std::string& projectFolder);

} // namespace host
