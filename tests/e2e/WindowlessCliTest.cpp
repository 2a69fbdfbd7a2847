#include "ToolRunner.h"

#include "TempConfigHome.h"

#include <gtest/gtest.h>

namespace {

// What the dynamic loader opened while the tool ran the command.
std::string LoadedFiles(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"env", "LD_DEBUG=files", TOLVANE_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv).err;
}

bool LoadsTheWindowSystem(const std::string& loaded) {
  for (const char* library : {"libQt6Gui", "libQt6Widgets", "libTolvaneWidgets"})
    if (loaded.find(library) != std::string::npos) return true;
  return false;
}

TEST(WindowlessCli, CommandsThatShowNoWindowDoNotLoadTheWindowSystem) {
  const TempConfigHome home;
  const std::string unit = WriteTempFile("Windowless.pas", "unit U;\ninterface\nuses A;\nimplementation\nend.\n");
  const std::string folder = home.Path();
  const std::vector<std::vector<std::string>> commands = {
      {"tokens", unit}, {"uses", unit}, {"add-unit", unit, "B"}, {"config", "list"}, {"config", "get", "FindExtensions"},
      {"env", "list"}, {"env", "set", "RightMargin", "100"}, {"--help"},
      // The search dialogs' searches run without their dialogs.
      {"find-unit", "w", "--library-path", folder}, {"find-project", "--paths", folder},
      {"add-unit", "--find", unit, "Windowless", "--library-path", folder},
  };
  for (const auto& command : commands) {
    const std::string loaded = LoadedFiles(command);
    ASSERT_NE(loaded.find("libTolvanePlatform"), std::string::npos) << "LD_DEBUG told nothing:\n" << loaded;
    EXPECT_FALSE(LoadsTheWindowSystem(loaded)) << command[0];
  }
  // The one that shows its dialog does, which shows the check above can see it.
  EXPECT_TRUE(LoadsTheWindowSystem(LoadedFiles({"configure", "--extensions", "pas"})));
}

} // namespace
