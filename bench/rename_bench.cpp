// Renames a unit that every other unit of a project uses, as the Rename Unit command does in
// the headless IDE, and prints the time: the save under the new name, the old files
// deleted, every unit of the project opened, read and corrected, and every changed file
// written back. The project (a program and UNITS units, each using the renamed one in its
// interface or implementation part) is built afresh in a temporary folder for each round.
// Then the same rename as a whole process, `tolvane rename-unit --yes` (its locks on every
// file of the project, the saves and the deletions last), over a fresh project each round.
// Usage: rename_bench [--repeat N] [UNITS]   (3 rounds, 2000 units unless given)
#include "SourceFiles.h"

#include "TempConfigHome.h"
#include "TempFolder.h"
#include "host/Ide.h"
#include "rename/uRenameUnitHelper.h"
#include "vcl/Dialogs.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Yes to every question.
class TYesUser : public vcl::TUserResponder {
public:
  TYesUser() : FPrevious(vcl::SetUserResponder(this)) {}
  ~TYesUser() override { vcl::SetUserResponder(FPrevious); }
  int AnswerMessageBox(const vcl::TMessageBoxRequest&) override { return vcl::IDYES; }

private:
  vcl::TUserResponder* FPrevious;
};

std::string MakeProject(const std::string& folder, int units) {
  std::ofstream(folder + "/Shared.pas") << "unit Shared;\n\ninterface\n\nconst Answer = 42;\n\nimplementation\n\nend.\n";
  std::string uses = "  Shared in 'Shared.pas'";
  for (int i = 0; i < units; ++i) {
    const std::string name = "Unit" + std::to_string(i);
    const bool inInterface = i % 2 == 0;
    std::ofstream(folder + "/" + name + ".pas")
        << "unit " << name << ";\n\n{ unit " << i << " of the project }\n\ninterface\n\n"
        << (inInterface ? "uses\n  SysUtils, Classes, Shared;\n\n" : "uses\n  SysUtils;\n\n")
        << "function Value" << i << ": Integer;\n\nimplementation\n\n"
        << (inInterface ? "" : "uses\n  Shared, Math;\n\n") << "function Value" << i
        << ": Integer;\nbegin\n  Result := Answer + " << i << ";\nend;\n\nend.\n";
    uses += ",\n  " + name + " in '" + name + ".pas'";
  }
  const std::string project = folder + "/Big.dpr";
  std::ofstream(project) << "program Big;\n\nuses\n" << uses << ";\n\nbegin\nend.\n";
  return project;
}

// The whole process's time; negative when it failed.
double RunToolRename(const std::string& folder, const std::string& project) {
  std::vector<std::string> args = {TOLVANE_TOOL, "rename-unit", folder + "/Shared.pas", folder + "/Common.pas",
                                   "--project", project, "--yes"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds.count() : -1;
}

} // namespace

int main(int argc, char** argv) {
  const int given = argc;
  int repeat = bench::TakeRepeat(argc, argv);
  if (argc == given) repeat = 3;
  const int units = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

  const TempConfigHome home;
  const TYesUser user;
  double best = -1;
  std::size_t corrected = 0;
  for (int round = 0; round < repeat; ++round) {
    const TempFolder folder;
    const std::string project = MakeProject(folder.Path(), units);
    host::Ide ide(vantor::kDialect);
    const auto start = std::chrono::steady_clock::now();
    ide.OpenFile(project, false);
    ide.OpenFile(folder.Path() + "/Shared.pas");
    ide.SetSaveAsPrompt([&](const std::string&) { return std::optional<std::string>(folder.Path() + "/Common.pas"); });
    vantor::ExecuteRenameUnit();
    ide.SaveAll();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    corrected = ide.Messages().size();
    if (best < 0 || seconds.count() < best) best = seconds.count();
    std::printf("round %d: %.0f ms\n", round + 1, seconds.count() * 1e3);
  }
  std::printf("renaming a unit used by %d units: %.0f ms at best of %d, %zu corrections (every unit and the "
              "project source)\n",
              units, best * 1e3, repeat, corrected);

  std::vector<double> processTimes;
  for (int round = 0; round < repeat; ++round) {
    const TempFolder folder;
    const std::string project = MakeProject(folder.Path(), units);
    const double seconds = RunToolRename(folder.Path(), project);
    if (seconds < 0) {
      std::printf("tolvane rename-unit failed\n");
      return 1;
    }
    processTimes.push_back(seconds);
    std::printf("process round %d: %.0f ms\n", round + 1, seconds * 1e3);
  }
  // The writes' flushes wait on the disk, which other programs share: the median says more
  // than the best round.
  std::sort(processTimes.begin(), processTimes.end());
  std::printf("tolvane rename-unit of a unit used by %d units, whole process: %.0f ms at best, %.0f ms median of %d\n",
              units, processTimes.front() * 1e3, processTimes[processTimes.size() / 2] * 1e3, repeat);
  return corrected == static_cast<std::size_t>(units) + 1 ? 0 : 1;
}
