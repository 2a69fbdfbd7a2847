/*
 * Builds small Pascal projects on disk and reads them back, so that a test can compare the files
 * before and after a tool has run. WriteProject gets its units from UnitText and stores them
 * through Write; Snapshot and MissingModules look at the result through Read. Nothing is cached:
 * each query sees the files as they are at that moment.
 */
#include "ProjectTree.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/wait.h>

namespace fs = std::filesystem;

std::string ProjectTree::Write(const std::string &name, const std::string &text) const {
  const fs::path path = Path(name);
  fs::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement, so the text has left its buffer
  // before a tool is started. An existing file is overwritten in place and keeps its other hard
  // links.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// A file that is missing or cannot be opened reads as an empty string; Exists tells a missing file
// from an empty one.
std::string ProjectTree::Read(const std::string &name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ProjectTree::Exists(const std::string &name) const { return fs::exists(Path(name)); }

std::map<std::string, std::string> ProjectTree::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(FRoot.Path()))
    if (entry.is_regular_file()) {
      const std::string name = fs::relative(entry.path(), FRoot.Path()).string();
      files[name] = Read(name);
    }
  return files;
}

std::string ProjectTree::UnitText(const std::string &name, const std::vector<std::string> &uses, std::size_t padding) {
  std::string text = "unit " + name + ";\n\ninterface\n\n";
  if (!uses.empty()) {
    text += "uses\n  ";
    for (std::size_t i = 0; i < uses.size(); ++i)
      text += (i ? ", " : "") + uses[i];
    text += ";\n\n";
  }
  text += "function Value" + name + ": Integer;\n\nimplementation\n\n";
  if (padding > 0)
    text += "{" + std::string(padding, 'x') + "}\n";
  text += "function Value" + name + ": Integer;\nbegin\n  Result := " +
          (uses.empty() ? std::string("42") : uses.front() + ".Value" + uses.front()) + ";\nend;\n\nend.\n";
  return text;
}

void ProjectTree::WriteProject(int users, std::size_t projectPadding) const {
  Write("Unit1.pas", UnitText("Unit1", {}));
  std::string project = "program App;\n\n";
  if (projectPadding > 0)
    project += "{" + std::string(projectPadding, 'x') + "}\n\n";
  project += "uses\n  Unit1 in 'Unit1.pas'";
  for (int i = 0; i < users; ++i) {
    const std::string name = "U" + std::to_string(i);
    Write(name + ".pas", UnitText(name, {"Unit1"}));
    project += ",\n  " + name + " in '" + name + ".pas'";
  }
  project += ";\n\nbegin\n  WriteLn(Unit1.ValueUnit1);\nend.\n";
  Write("App.dpr", project);
}

// Entries are resolved against the project's own folder. A project that cannot be read gives an
// empty list too.
std::vector<std::string> ProjectTree::MissingModules(const std::string &project) const {
  const std::string text = Read(project);
  const fs::path folder = fs::path(Path(project)).parent_path();
  std::vector<std::string> missing;
  static const std::regex entry(R"(\bin\s+'([^']+)')");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
    if (!fs::exists(folder / (*it)[1].str()))
      missing.push_back((*it)[1].str());
  return missing;
}

void ProjectTree::OpenToAll(const std::vector<std::string> &keep) const {
  fs::permissions(FRoot.Path(), fs::perms::all);
  for (const auto &entry : fs::recursive_directory_iterator(FRoot.Path())) {
    const std::string name = fs::relative(entry.path(), FRoot.Path()).string();
    if (std::find(keep.begin(), keep.end(), name) != keep.end())
      continue;
    fs::permissions(entry.path(), entry.is_directory()
                                      ? fs::perms::all
                                      : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
}

std::string CompileWithFreePascal(const ProjectTree &tree, const std::string &project) {
  if (std::system("command -v fpc >/dev/null 2>&1") != 0)
    return "fpc is not installed";
  const std::string out = tree.Path("fpc-out");
  fs::create_directories(out);
  const std::string log = out + ".log";
  const std::string command =
      "fpc -Mdelphi -FE'" + out + "' -FU'" + out + "' '" + tree.Path(project) + "' >'" + log + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  // The log was read above, so both can go, leaving no build output in the tree.
  fs::remove_all(out);
  fs::remove(log);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : said;
}
