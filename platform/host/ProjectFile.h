#pragma once

#include "host/ProjectOptions.h"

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

} // namespace host
