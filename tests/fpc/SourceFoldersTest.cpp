/*
 * Checks which folders of a Free Pascal source tree are offered for browsing and in which order.
 * MakeSources builds a small tree of nearly empty folders, and BrowsingFolders is asked for it
 * with a list of installed packages and a target. The target's own folders must come first, then
 * the neutral ones, then those of other targets. PackageNameOf is also tested alone, since a
 * package's folder and its name may differ.
 */
#include "fpc/SourceFolders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const fpc::CompilerInfo kCompiler{"/usr/bin/fpc", "3.2.2", "3.2.2", "x86_64", "linux"};

// A small tree of sources as Debian's fpc-source lays it out.
void MakeSources(const TempFolder& root) {
  // Some folders are here to be left out: tests, .git, examples, demos and compiler. The package
  // fcl-base is on no list of installed packages below, and noname gives no name to compare with
  // such a list.
  for (const char* folder : {"rtl/i386",
                             "rtl/inc",
                             "rtl/linux/arm",
                             "rtl/linux/x86_64",
                             "rtl/objpas/sysutils",
                             "rtl/objpas/classes",
                             "rtl/unix",
                             "rtl/watcom",
                             "rtl/win32/wininc",
                             "rtl/x86_64",
                             "rtl/tests/units",
                             "rtl/.git",
                             "packages/rtl-console/src/amicommon",
                             "packages/rtl-console/src/inc",
                             "packages/rtl-console/src/unix",
                             "packages/rtl-console/src/win",
                             "packages/rtl-console/examples",
                             "packages/libxml/src",
                             "packages/libxml/examples",
                             "packages/fcl-base/src/unix",
                             "packages/ide/demos",
                             "packages/noname/src",
                             "compiler/x86_64"})
    std::filesystem::create_directories(root.Path() + "/" + folder);
  root.Write("rtl/unix/sysutils.pp", "unit sysutils;\n");
  root.Write("rtl/watcom/sysutils.pp", "unit sysutils;\n");
  root.Write("packages/rtl-console/fpmake.pp", "    P:=AddPackage('rtl-console');\n");
  // The folder is libxml but the package is libxml2, so a match by folder name would miss it. The
  // spaces around the bracket, and the lower case in the ide package, must not matter.
  root.Write("packages/libxml/fpmake.pp", "// the package\n    P:=AddPackage ( 'libxml2' );\n");
  root.Write("packages/fcl-base/fpmake.pp", "P:=AddPackage('fcl-base');\n");
  root.Write("packages/ide/fpmake.pp", "P:=addpackage('ide');\n");
  root.Write("packages/noname/fpmake.pp", "begin\nend.\n");
}

TEST(SourceFolders, TheTargetsFoldersFirstThenTheNeutralOnesThenThoseOfOtherTargets) {
  const TempFolder root;
  MakeSources(root);
  // The root is given with a trailing slash here, which must not lead to a double slash in the
  // results.
  const std::vector<std::string> folders =
      fpc::BrowsingFolders(root.Path() + "/", {"rtl", "rtl-console", "libxml2", "ide", "units"}, kCompiler);
  std::vector<std::string> relative;
  for (const std::string& folder : folders)
    relative.push_back(folder.substr(root.Path().size() + 1));
  const std::vector<std::string> expected = {
      // this target's: its OS, the unix family, its CPU
      "rtl/linux", "rtl/linux/x86_64", "rtl/unix", "rtl/x86_64", "packages/rtl-console/src/unix",
      // neutral: rtl first, then the installed packages by name; a tree of one rank is one entry
      "rtl", "rtl/inc", "rtl/objpas/**", "packages/ide", "packages/libxml/src", "packages/rtl-console/src",
      "packages/rtl-console/src/inc",
      // other targets'
      "rtl/i386", "rtl/linux/arm", "rtl/watcom", "rtl/win32/**", "packages/rtl-console/src/amicommon",
      "packages/rtl-console/src/win"};
  EXPECT_EQ(relative, expected);

  // The same tree for another target turns the order round.
  const fpc::CompilerInfo windows{"/usr/bin/fpc", "3.2.2", "3.2.2", "i386", "win32"};
  // With i386 and win32 as the target, the folders that came last above now lead.
  const std::vector<std::string> forWindows = fpc::BrowsingFolders(root.Path(), {"rtl-console"}, windows);
  ASSERT_GE(forWindows.size(), 3u);
  EXPECT_EQ(forWindows[0], root.Path() + "/rtl/i386");
  EXPECT_EQ(forWindows[1], root.Path() + "/rtl/win32/**");
  EXPECT_EQ(forWindows[2], root.Path() + "/packages/rtl-console/src/win");
}

TEST(SourceFolders, NoTreeGivesNoFolders) {
  const TempFolder root;
  // First a root that does not exist, then one that exists but is empty.
  EXPECT_TRUE(fpc::BrowsingFolders(root.Path() + "/none", {"rtl"}, kCompiler).empty());
  EXPECT_TRUE(fpc::BrowsingFolders(root.Path(), {"rtl"}, kCompiler).empty());
}

TEST(SourceFolders, APackagesNameIsTheOneItsFpmakeGives) {
  const TempFolder root;
  MakeSources(root);
  EXPECT_EQ(fpc::PackageNameOf(root.Path() + "/packages/libxml/fpmake.pp"), "libxml2");
  EXPECT_EQ(fpc::PackageNameOf(root.Path() + "/packages/ide/fpmake.pp"), "ide");
  // A file without AddPackage and a missing file both give an empty name instead of an error.
  EXPECT_EQ(fpc::PackageNameOf(root.Path() + "/packages/noname/fpmake.pp"), "");
  EXPECT_EQ(fpc::PackageNameOf(root.Path() + "/packages/none/fpmake.pp"), "");
}

} // namespace
