/*
 * Checks what AskCompiler accepts as a compiler's answer, and compares the unit path read from the
 * machine's configuration with the one the installed compiler prints. The first tests use small
 * shell scripts in place of a compiler, so they need none installed. The last one runs the real
 * fpc and is skipped without it; Searched expands our unit path into folders, which are then
 * compared with the printed ones, first as sets and then in order.
 */
#include "fpc/CompilerDefaults.h"

#include "TempFolder.h"
#include "TempHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// The script needs the permission to execute, which a newly written file does not have by default.
std::string Script(const TempFolder& folder, const std::string& name, const std::string& body) {
  const std::string file = folder.Write(name, "#!/bin/sh\n" + body);
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

TEST(Compiler, WhatTheCompilerTellsOfItselfIsChecked) {
  const TempFolder folder;
  // A program that does not exist gives an empty result; one that runs but answers wrongly throws,
  // as the scripts below do.
  EXPECT_FALSE(fpc::AskCompiler("tolvane-no-such-compiler"));
  EXPECT_FALSE(fpc::AskCompiler(folder.Path() + "/none"));
  // The script answers only to exactly this option, so the test also fixes what the compiler is
  // asked.
  const std::optional<fpc::CompilerInfo> fake =
      fpc::AskCompiler(Script(folder, "good", "[ \"$1\" = -iVWTPTO ] && echo '3.2.2 3.2.2+dfsg-20 x86_64 linux'\n"));
  ASSERT_TRUE(fake);
  EXPECT_EQ(fake->Version, "3.2.2");
  EXPECT_EQ(fake->FullVersion, "3.2.2+dfsg-20");
  EXPECT_EQ(fake->Target(), "x86_64-linux");
  EXPECT_EQ(fake->Executable, folder.Path() + "/good");

  // The first has five words where four are wanted, the second only three. The third answers
  // correctly but exits with 3, which must count as a failure all the same.
  for (const auto& [name, body] :
       std::vector<std::pair<std::string, std::string>>{{"junk", "echo 'Free Pascal Compiler version 3.2.2'\n"},
                                                        {"short", "echo '3.2.2 x86_64 linux'\n"},
                                                        {"failing", "echo '3.2.2 3.2.2 x86_64 linux'; exit 3\n"},
                                                        {"slow", "sleep 5\n"}}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(fpc::AskCompiler(Script(folder, name, body), 300), fpc::ECompilerUnusable);
  }
}

// A program that is no compiler may say much, or crash: each is told for what it is, and what
// it says is not kept beyond a short answer.
TEST(Compiler, AProgramThatSaysTooMuchOrCrashesIsTold) {
  const TempFolder folder;
  // The output of yes never ends, so the reading has to stop by itself at the bound. The second
  // script ends, but sends 100000 digits on one line. In the third, $$ is the script's own shell,
  // which therefore dies by the signal.
  for (const auto& [name, body, told] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"endless", "yes 3.2.2\n", "answered more than 4096 bytes"},
           {"long", "head -c 100000 /dev/zero | tr '\\0' 1; echo\n", "answered more than 4096 bytes"},
           {"crashing", "kill -SEGV $$\n", "was ended by a signal"},
           {"failing", "exit 3\n", "failed (exit status 3)"}}) {
    SCOPED_TRACE(name);
    try {
      fpc::AskCompiler(Script(folder, name, body), 20000);
      ADD_FAILURE() << "taken";
    } catch (const fpc::ECompilerUnusable& e) {
      // Only a wrong answer is followed by what was expected; a crash or a failure ends the
      // message at its cause.
      EXPECT_EQ(e.Message(), folder.Path() + "/" + name + " -iVWTPTO " + told +
                                 (told.starts_with("answered") ? ", not a version, a full version, a CPU and an OS" : ""));
    }
  }
}

std::string WithoutTrailingSlash(std::string folder) {
  // The root folder "/" keeps its slash, as it would otherwise become an empty name.
  if (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

// The folders the unit path searches: FOLDER/* as its sub-folders, each folder once.
std::vector<std::string> Searched(const std::string& unitPath) {
  std::vector<std::string> folders;
  std::set<std::string> seen;
  const auto add = [&](const std::string& folder) {
    if (seen.insert(folder).second)
      folders.push_back(folder);
  };
  // For "/a;/b" start goes from 0 to 3 to 6, which is past the length of 5 and ends the loop.
  // Empty parts, as between two semicolons, are passed over.
  for (std::size_t start = 0; start <= unitPath.size();) {
    std::size_t end = unitPath.find(';', start);
    if (end == std::string::npos)
      end = unitPath.size();
    const std::string entry = unitPath.substr(start, end - start);
    start = end + 1;
    if (entry.empty())
      continue;
    if (entry.size() > 2 && entry.compare(entry.size() - 2, 2, "/*") == 0) {
      std::vector<std::string> subs;
      for (const fs::directory_entry& sub : fs::directory_iterator(entry.substr(0, entry.size() - 2)))
        if (sub.is_directory())
          subs.push_back(sub.path().string());
      // A directory is listed in no particular order, so sorting makes the result repeatable.
      std::sort(subs.begin(), subs.end());
      for (const std::string& sub : subs)
        add(sub);
    } else {
      add(entry);
    }
  }
  return folders;
}

// The unit path read from the machine's fpc.cfg is the one the compiler itself uses, as
// `fpc -va` prints it; with a home of the test's own, so that no ~/.fpc.cfg of the
// developer's is read, and no $PPC_CONFIG_PATH.
TEST(MachineCompiler, TheUnitPathIsTheOneTheCompilerPrints) {
  const std::optional<fpc::CompilerInfo> compiler = fpc::AskCompiler("fpc");
  if (!compiler)
    GTEST_SKIP() << "fpc is not installed";
  // Both the home and the cleared variable must be in place before the compiler starts and before
  // SystemConfigPlaces is called, so that both sides see the same surroundings.
  const TempHome home;
  const ScopedEnvironment noConfigPath("PPC_CONFIG_PATH", std::nullopt);
  home.Write("t.pas", "begin\nend.\n");

  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(home.Path()));
  process.start(QString::fromStdString(compiler->Executable), {"-va", "t.pas"});
  ASSERT_TRUE(process.waitForFinished(60000));
  std::vector<std::string> printed;
  const std::string marker = "Using unit path: ";
  for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
    const std::string text = line.toStdString();
    if (const std::size_t at = text.find(marker); at != std::string::npos)
      printed.push_back(WithoutTrailingSlash(text.substr(at + marker.size())));
  }

  // Without this check, a compiler that prints its path in another form would look like a
  // difference between the paths.
  ASSERT_FALSE(printed.empty()) << "fpc -va printed no unit path";

  fpc::CompilerSetup setup;
  setup.Program = compiler->Executable;
  setup.Places = fpc::SystemConfigPlaces(*compiler);
  EXPECT_EQ(setup.Places->Home, home.Path());
  // A folder that does not exist, so that no compiler sources of the machine take part.
  setup.SourcesRoot = home.Path() + "/no-sources";
  const fpc::CompilerDefaults defaults = fpc::ReadCompilerDefaults(setup);
  ASSERT_EQ(defaults.UnitPath.Problem, "");
  if (defaults.UnitPath.Value.empty())
    GTEST_SKIP() << defaults.UnitPath.Origin << " names no unit folder";
  // The compiler adds its own folder last, which no configuration names.
  printed.erase(std::remove(printed.begin(), printed.end(), setup.Places->CompilerFolder), printed.end());

  const std::vector<std::string> ours = Searched(defaults.UnitPath.Value);
  // Compared as sets first, so a missing or an extra folder shows apart from a difference in
  // order.
  EXPECT_EQ(std::set<std::string>(ours.begin(), ours.end()), std::set<std::string>(printed.begin(), printed.end()))
      << defaults.UnitPath.Origin;
  // In order, but for the sub-folders of a FOLDER/*, which the compiler takes as the folder
  // lists them and the search sorted.
  std::vector<std::string> plain;
  // Keeps the entries that stand in the unit path word for word, which leaves out the expanded
  // sub-folders. The semicolons on both sides keep /a from matching inside /a/b.
  for (const std::string& entry : Searched(defaults.UnitPath.Value))
    if ((";" + defaults.UnitPath.Value + ";").find(";" + entry + ";") != std::string::npos)
      plain.push_back(entry);
  std::vector<std::string> printedPlain;
  // Reduced to the same folders, the printed list must now have the same order as ours.
  for (const std::string& folder : printed)
    if (std::find(plain.begin(), plain.end(), folder) != plain.end())
      printedPlain.push_back(folder);
  EXPECT_EQ(plain, printedPlain);
}

} // namespace
