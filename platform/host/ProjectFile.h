#pragma once

#include "host/ProjectOptions.h"
#include "host/UnitHeading.h"

#include <string>
#include <vector>

namespace host {

// Something a project's reader tells of what it read: a value it left out, and why.
struct ProjectNotice {
  std::string FileName;
  int Line = 0;
  std::string Text;
};

// A project as its .dpr (program or library) or .dpk (package) file describes it: the
// modules are the `Name in 'file'` entries of the program's uses clause or the package's
// contains clause, their file names resolved against the project's folder. A project of
// the Free Pascal IDE (.lpi, .lpk) is read by ReadLazarusProject.
class ProjectFile {
public:
  ProjectFile(std::string fileName, std::string sourceFileName, std::vector<std::string> moduleFileNames,
              ProjectOptions options, std::vector<ProjectNotice> notices = {});

  // Throws rtl::Exception when the file cannot be read.
  static ProjectFile Read(const std::string& fileName);

  const std::string& FileName() const { return FFileName; }
  // The Pascal source the project is built from: the .dpr or .dpk itself, the main unit
  // (.lpr) of a .lpi; empty for a .lpk, whose source its IDE writes anew.
  const std::string& SourceFileName() const { return FSourceFileName; }
  const std::vector<std::string>& ModuleFileNames() const { return FModuleFileNames; }
  const ProjectOptions& Options() const { return FOptions; }
  const std::vector<ProjectNotice>& Notices() const { return FNotices; }

private:
  std::string FFileName;
  std::string FSourceFileName;
  std::vector<std::string> FModuleFileNames;
  ProjectOptions FOptions;
  std::vector<ProjectNotice> FNotices;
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
// The same name without quotes, as a project file of XML writes it.
std::string RenamedModuleEntryName(const std::string& written, const std::string& oldFileName,
                                      const std::string& newFileName, const std::string& projectFolder);

} // namespace host
