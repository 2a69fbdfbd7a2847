#include "IdeCommandLine.h"

#include "TempFolder.h"
#include "rtl/Exceptions.h"
#include "rtl/NamedMutex.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <semaphore.h>

namespace {

TEST(IdeCommandLine, TakesFilesWithTheirPlacesAndTheOptions) {
  const TempFolder folder;
  const std::string odd = folder.Write("odd:12", "unit odd;\n"); // a name that ends like a place
  struct Case {
    std::vector<std::string> arguments;
    std::string addin;
    bool check;
    std::vector<FileToOpen> files;
  };
  const Case cases[] = {
      {{}, "90", false, {}},
      {{"Main.pas"}, "90", false, {{"Main.pas"}}},
      {{"Main.pas:12"}, "90", false, {{"Main.pas", 12, 0}}},
      {{"Main.pas:12:5", "--addin", "60"}, "60", false, {{"Main.pas", 12, 5}}},
      {{"--addin=/opt/libX.so", "--check"}, "/opt/libX.so", true, {}},
      {{"Main.pas:0", "Main.pas:x:3"}, "90", false, {{"Main.pas:0"}, {"Main.pas:x", 3, 0}}},
      {{odd}, "90", false, {{odd}}},
      {{odd + ":5"}, "90", false, {{odd, 5, 0}}},
      {{odd + ":5:2"}, "90", false, {{odd, 5, 2}}},
      {{"--", "--check"}, "90", false, {{"--check"}}},
  };
  for (const Case& row : cases) {
    const IdeCommandLine line = ParseIdeCommandLine(row.arguments);
    EXPECT_EQ(line.Addin, row.addin);
    EXPECT_EQ(line.Check, row.check);
    EXPECT_EQ(line.Files, row.files) << (row.arguments.empty() ? "" : row.arguments[0]);
  }
  EXPECT_THROW(ParseIdeCommandLine({"--addin"}), rtl::EArgumentException);
  EXPECT_THROW(ParseIdeCommandLine({"--frobnicate"}), rtl::EArgumentException);
}

// The build's add-in is looked for in the installation's library folder, then the build
// tree's; a path is taken as it is, a bare file name in the working folder.
TEST(IdeCommandLine, FindsTheAddinOfTheBuildBesideTheProgram) {
  const TempFolder folder;
  const std::filesystem::path bin = folder.Path() + "/bin";
  std::filesystem::create_directories(bin);
  EXPECT_EQ(FindAddin("90", bin).FileName, folder.Path() + "/lib/tolvane/libVantor90.so") << "none there: the first";
  folder.Write("lib/libVantor90.so", "");
  folder.Write("lib/libVantor60.so", "");
  EXPECT_EQ(FindAddin("90", bin).FileName, folder.Path() + "/lib/libVantor90.so");
  folder.Write("lib/tolvane/libVantor60.so", "");
  const AddinChoice older = FindAddin("60", bin);
  EXPECT_EQ(older.FileName, folder.Path() + "/lib/tolvane/libVantor60.so");
  EXPECT_FALSE(older.Dialect.dottedUnitNames);
  EXPECT_TRUE(FindAddin("90", bin).Dialect.dottedUnitNames);
  EXPECT_EQ(FindAddin("./libOther.so", bin).FileName, "./libOther.so");
  EXPECT_EQ(FindAddin("libOther.so", bin).FileName, "./libOther.so") << "not the loader's search path";
  EXPECT_FALSE(FindAddin("libVantor60.so", bin).Dialect.dottedUnitNames);
}

struct ProgramRun {
  int exitCode;
  std::string out, err;
};

// The program run without a display, or with the display variables given.
ProgramRun RunProgram(const QStringList& arguments, const std::vector<std::pair<QString, QString>>& display = {}) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  for (const auto& [name, value] : display)
    environment.insert(name, value);
  program.setProcessEnvironment(environment);
  program.start(TOLVANE_IDE, arguments);
  if (!program.waitForFinished(30000))
    program.kill();
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
          program.readAllStandardOutput().toStdString(), program.readAllStandardError().toStdString()};
}

// --check, as the package's test runs it where there is no display: the add-in found beside
// the program, loaded, told, and the program gone without waiting; a library that does not
// load is told with its reason and fails the check.
TEST(IdeProgram, CheckLoadsTheAddinAndSaysSoWithoutADisplay) {
  const ProgramRun loaded = RunProgram({"--check"});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_EQ(loaded.out,
            "tolvane-ide: add-in " + std::filesystem::path(TOLVANE_ADDIN_90).lexically_normal().string() + " loaded\n");
  const ProgramRun older = RunProgram({"--check", "--addin", "60"});
  EXPECT_EQ(older.exitCode, 0) << older.err;
  EXPECT_NE(older.out.find("libVantor60.so loaded"), std::string::npos) << older.out;

  const TempFolder folder;
  const std::string broken = folder.Write("libBroken.so", "not a library");
  const ProgramRun failed = RunProgram({"--check", "--addin", QString::fromStdString(broken)});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find(broken), std::string::npos) << failed.err;

  const ProgramRun windowless = RunProgram({});
  EXPECT_EQ(windowless.exitCode, 1);
  EXPECT_NE(windowless.err.find("there is no display"), std::string::npos) << windowless.err;
  // A display that is named but does not answer (a server gone, a session left): --check
  // goes on without it, and the window says why it cannot open, without aborting.
  const std::vector<std::pair<QString, QString>> gone[] = {{{"DISPLAY", ":987"}},
                                                           {{"WAYLAND_DISPLAY", "tolvane-no-such-display"}}};
  for (const auto& display : gone) {
    SCOPED_TRACE(display[0].first.toStdString());
    const ProgramRun checked = RunProgram({"--check"}, display);
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.out.find("libVantor90.so loaded"), std::string::npos) << checked.out;
    const ProgramRun unanswered = RunProgram({}, display);
    EXPECT_EQ(unanswered.exitCode, 1) << unanswered.err;
    EXPECT_NE(unanswered.err.find("tolvane-ide: the display does not answer"), std::string::npos) << unanswered.err;
  }
  const ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--addin 90|60|PATH"), std::string::npos);
  EXPECT_EQ(RunProgram({"--frobnicate"}).exitCode, 2);
  // The add-ins' named mutexes outlive the programs that made them.
  for (const char* mutex : {"Vantor70", "Vantor60"})
    sem_unlink(rtl::NamedMutexObjectName(mutex).c_str());
}

} // namespace
