/*
 * Installs the build folder into a temporary prefix with CMake and then works only on what landed
 * there. It first checks that the files exist, then which platform library the loader picks for
 * the program and two of the libraries, and last runs the installed programs and the bash
 * completion. The install must succeed first, since every later step reads from the prefix.
 */
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(InstallCli, InstallsTheProgramsTheAddinsTheRuntimeTheDesktopFilesAndTheCompletion) {
  TempFolder prefix;
  const ToolResult install = RunProgram({TOLVANE_CMAKE, "--install", TOLVANE_BUILD_DIR, "--prefix", prefix.Path()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  const std::string bin = prefix.Path() + "/bin/tolvane";
  const std::string ide = prefix.Path() + "/bin/tolvane-ide";
  const std::string share = prefix.Path() + "/share";
  const std::string completion = share + "/bash-completion/completions/tolvane";
  // The libraries only the programs load stay out of the system's library folder.
  const std::string lib = prefix.Path() + "/lib/tolvane";
  for (const std::string& file :
       {bin, ide, completion, lib + "/libTolvanePlatform.so", lib + "/libVantor90.so", lib + "/libVantor60.so",
        lib + "/libTolvaneWidgets.so", lib + "/libTolvaneWindowCommands.so",
        share + "/applications/tolvane-ide.desktop", share + "/icons/hicolor/scalable/apps/tolvane-ide.svg",
        share + "/icons/hicolor/256x256/apps/tolvane-ide.png", share + "/mime/packages/tolvane-pascal.xml"})
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;

  // Each finds the runtime it was installed with, not the one in the build folder.
  for (const std::string& file : {bin, lib + "/libVantor90.so", lib + "/libVantor60.so"}) {
    const std::string out = RunProgram({"ldd", file}).out;
    const std::string arrow = "libTolvanePlatform.so => ";
    const std::size_t at = out.find(arrow);
    ASSERT_NE(at, std::string::npos) << file << ":\n" << out;
    // Takes the text between the arrow and the next space: "libTolvanePlatform.so => /p/lib/x.so
    // (0x7f)" gives "/p/lib/x.so". An unresolved library, "=> not found", gives "not", which the
    // comparison below rejects.
    const std::string found = out.substr(at + arrow.size(), out.find(' ', at + arrow.size()) - at - arrow.size());
    std::error_code error;
    // Compares the files themselves, so a path spelled with ".." or through a symlink still
    // matches. With the error code passed, a missing file fails the expectation instead of
    // throwing.
    EXPECT_TRUE(std::filesystem::equivalent(found, lib + "/libTolvanePlatform.so", error)) << file << ": " << found;
  }
  const ToolResult version = RunProgram({bin, "--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "tolvane " TOLVANE_VERSION "\n");
  const ToolResult ideVersion = RunProgram({ide, "--version"});
  EXPECT_EQ(ideVersion.status, 0) << ideVersion.err;
  EXPECT_EQ(ideVersion.out, "tolvane-ide " TOLVANE_VERSION "\n");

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
  // The "bash" argument fills $0, so $1 is the completion script and $2 the program. COMP_CWORD=1
  // marks "ad" as the word to complete.
  EXPECT_EQ(reply.out, "add-unit\n") << reply.err;
}

} // namespace
