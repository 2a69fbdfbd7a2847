#pragma once

#include <string>
#include <vector>

namespace host {

// A project group as its .bpg file lists it: every make rule `target: file.dpr` (or .dpk)
// names one project, in order; the first is the active one. A group of the Free Pascal IDE
// (.lpg) is read by ReadLazarusProjectGroup.
class ProjectGroupFile {
public:
  ProjectGroupFile(std::string fileName, std::vector<std::string> projectFileNames)
      : FFileName(std::move(fileName)), FProjectFileNames(std::move(projectFileNames)) {}

  // Throws rtl::Exception when the file cannot be read.
  static ProjectGroupFile Read(const std::string& fileName);

  const std::string& FileName() const { return FFileName; }
  // Absolute, resolved against the group's folder.
  const std::vector<std::string>& ProjectFileNames() const { return FProjectFileNames; }
  // -1 for a group without projects.
  int ActiveIndex() const { return FProjectFileNames.empty() ? -1 : 0; }

private:
  std::string FFileName;
  std::vector<std::string> FProjectFileNames;
};

} // namespace host
