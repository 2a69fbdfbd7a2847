/*
 * Installs the build into a temporary prefix with CMake and then uses what was installed: the
 * files must be in place, load their own runtime library, run, and answer a Bash completion
 * request. The later steps rest on the earlier ones, as the library folder found first is what the
 * loader's results are compared with.
 */
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(InstallCli, InstallsTheProgramTheAddinsTheRuntimeAndTheCompletion) {
  TempFolder prefix;
  const ToolResult install = RunProgram({TOLVANE_CMAKE, "--install", TOLVANE_BUILD_DIR, "--prefix", prefix.Path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  const std::string bin = prefix.Path() + "/bin/tolvane";
  const std::string completion = prefix.Path() + "/share/bash-completion/completions/tolvane";
  // The library folder is searched for because its name differs between systems, for example lib
  // or lib64.
  std::string lib;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix.Path()))
    if (entry.path().filename() == "libTolvanePlatform.so") lib = entry.path().parent_path().string();
  // With lib empty, the paths below would point into the root folder.
  ASSERT_NE(lib, "") << "no libTolvanePlatform.so under " << prefix.Path();
  for (const std::string& file : {bin, completion, lib + "/libVantor90.so", lib + "/libVantor60.so",
                                  lib + "/libTolvaneWidgets.so", lib + "/libTolvaneWindowCommands.so"})
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;

  // Each finds the runtime it was installed with, not the one in the build folder.
  for (const std::string& file : {bin, lib + "/libVantor90.so", lib + "/libVantor60.so"}) {
    // ldd prints a line such as "libTolvanePlatform.so => /prefix/lib/libTolvanePlatform.so
    // (0x...)"; the path is the text between the arrow and the next space.
    const std::string out = RunProgram({"ldd", file}).out;
    const std::string arrow = "libTolvanePlatform.so => ";
    const std::size_t at = out.find(arrow);
    ASSERT_NE(at, std::string::npos) << file << ":\n" << out;
    const std::string found = out.substr(at + arrow.size(), out.find(' ', at + arrow.size()) - at - arrow.size());
    std::error_code error;
    // Compares the files themselves and not their spelling, so a path through ".." or a link still
    // matches. If ldd says "not found", the text cut out is "not", and the error argument keeps
    // that a failed check instead of an exception.
    EXPECT_TRUE(std::filesystem::equivalent(found, lib + "/libTolvanePlatform.so", error)) << file << ": " << found;
  }
  const ToolResult version = RunProgram({bin, "--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "tolvane " TOLVANE_VERSION "\n");

  // The window commands' module is found in the installed library folder.
  const TempConfigHome home;
  const ToolResult configured = RunProgram({bin, "configure", "--extensions", "pas"});
  EXPECT_EQ(configured.status, 0) << configured.err;
  EXPECT_EQ(configured.out, "FindExtensions=.pas\n");

  // The installed completion asks the installed program.
  const ToolResult reply = RunProgram({"bash", "--norc", "--noprofile", "-c",
                                       "source \"$1\" && COMP_WORDS=(\"$2\" ad) && COMP_CWORD=1 && "
                                       "_tolvane \"$2\" ad \"$2\" && printf '%s\\n' \"${COMPREPLY[@]}\"",
                                       "bash", completion, bin});
  EXPECT_EQ(reply.out, "add-unit\n") << reply.err;
}

} // namespace
