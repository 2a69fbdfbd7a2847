#include "IdeCommandLine.h"

#include "TempFolder.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>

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
// tree's; a path is taken as it is.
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
}

} // namespace
