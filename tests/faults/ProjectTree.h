#pragma once

#include "TempFolder.h"

#include <map>
#include <string>
#include <vector>

// A Pascal project in a fresh temporary folder: App.dpr, the unit Unit1 and
// units U0, U1... that use it, each in its interface uses clause and in code
// (Unit1.Answer), so that a rename of Unit1 has something to correct in every
// file.
class ProjectTree {
public:
  std::string Path(const std::string &name) const { return FRoot.Path() + "/" + name; }
  std::string Write(const std::string &name, const std::string &text) const;
  std::string Read(const std::string &name) const;
  bool Exists(const std::string &name) const;
  // Every file below the root, by its path relative to the root, with its
  // bytes.
  std::map<std::string, std::string> Snapshot() const;

  // padding: bytes of a comment added to the file, to pass a file-size limit.
  void WriteProject(int users, std::size_t projectPadding = 0) const;
  static std::string UnitText(const std::string &name, const std::vector<std::string> &uses, std::size_t padding = 0);
  // The files that the project's `in 'file'` entries name and that do not
  // exist.
  std::vector<std::string> MissingModules(const std::string &project) const;
  // Lets any user read and write every file and folder below the root (for a
  // tool run as another user than the test's root); a folder given keeps its
  // own mode.
  void OpenToAll(const std::vector<std::string> &keep = {}) const;

private:
  TempFolder FRoot;
};

// Builds the project with fpc into a folder beside it; empty when it compiled,
// else fpc's output. "fpc is not installed" when there is none.
std::string CompileWithFreePascal(const ProjectTree &tree, const std::string &project);
