/*
 * Checks how ReadConfig turns an fpc.cfg and its includes into a unit path and an include path,
 * and which errors it raises. The tests write small configurations into a temporary folder, read
 * them for a fixed compiler and compare the joined paths or the message text. Marks in the
 * expected texts are replaced by the folder's path, which is known only when the test runs. The
 * last test covers the bounds on the number of files and their total size.
 */
#include "fpc/ConfigReader.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using fpc::CompilerInfo;
using fpc::ReadConfig;

// The expected paths below depend on these values: version 3.2.2 must define VER3_2 and VER3_2_2
// but not VER3_0, and x86_64 must define CPU64 and CPUAMD64. The full version differs from the
// version so that a mix-up of $fpcversion and $fpcfullversion shows.
const CompilerInfo kCompiler{"/usr/bin/fpc", "3.2.2", "3.2.2+dfsg-20", "x86_64", "linux"};

// Keeps the order of the entries, as the search order is what the tests compare. An empty list
// gives an empty text, which matches a case that names no include path.
std::string Joined(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries)
    text += (text.empty() ? "" : ";") + entry;
  return text;
}

struct Case {
  const char* name;
  std::map<std::string, std::string> files; // fpc.cfg is read; @ stands for the folder
  std::string unitPath;                     // @ for the folder, ^ for the home folder
  std::string includePath = {};
};

// Each search starts again at the front of the text, so neither inserted path may contain one of
// the marks. With the home folder /t/home, "^/.fppkg" becomes "/t/home/.fppkg".
std::string Placed(std::string text, const std::string& folder, const std::string& home) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;)
    text.replace(at, 1, folder);
  for (std::size_t at; (at = text.find('^')) != std::string::npos;)
    text.replace(at, 1, home);
  return text;
}

TEST(ConfigReader, TakesTheUnitPathAsTheCompilerDoes) {
  const Case cases[] = {
      {"a later option is searched first, the folders of one in their order, each folder once",
       {{"fpc.cfg", "-Fu/a;/b\n-Fu/c:/d/\n  -Fu/b\n-Fu/e/*\n-Fu/c\n"}},
       "/c;/e/*;/b;/d;/a"},
      {"conditionals nested, over the target's symbols, directives in any case",
       {{"fpc.cfg", "#IFDEF CPUX86_64\n-Fu/x64\n#ifndef linux\n-Fu/notlinux\n#else\n-Fu/linux\n#endif\n#ENDIF\n"
                    "#ifdef cpui386\n-Fu/i386\n#ifdef linux\n-Fu/i386linux\n#else\n-Fu/i386other\n#endif\n#endif\n"
                    "#IFDEF VER3_2\n-Fu/ver32\n#ENDIF\n#IFDEF VER3_2_2\n-Fu/ver322\n#ENDIF\n#IFDEF VER3_0\n-Fu/ver30\n"
                    "#ENDIF\n#IFDEF UNIX\n-Fu/unix\n#ENDIF\n#IFDEF CPU64\n-Fu/64\n#ENDIF\n#IFDEF CPUAMD64\n-Fu/amd64\n"
                    "#ENDIF\n#IFDEF WINDOWS\n-Fu/windows\n#ENDIF\n#IFDEF FPC\n-Fu/fpc\n#ENDIF\n"}},
       "/fpc;/amd64;/64;/unix;/ver322;/ver32;/linux;/x64"},
      {"defines from -d, -u, #DEFINE and #UNDEF; none in a part that is passed over",
       {{"fpc.cfg",
         "-dRELEASE\n#DEFINE EXTRA\n#IFDEF NEVER\n-dHIDDEN\n#DEFINE HIDDEN2\n#UNDEF RELEASE\n#ENDIF\n"
         "#IFDEF RELEASE\n-Fu/release\n#ENDIF\n#IFDEF Extra\n-Fu/extra\n#ENDIF\n#IFDEF HIDDEN\n-Fu/h\n#ENDIF\n"
         "#IFDEF HIDDEN2\n-Fu/h2\n#ENDIF\n-uRELEASE\n#UNDEF EXTRA\n#IFDEF RELEASE\n-Fu/still\n#ENDIF\n"
         "#IFNDEF EXTRA\n-Fu/gone\n#ENDIF\n-dVALUED:=3\n#IFDEF VALUED\n-Fu/valued\n#ENDIF\n"}},
       "/valued;/gone;/extra;/release"},
      {"#INCLUDE from the including file's folder, then from the #CFGDIR folders",
       {{"fpc.cfg", "-Fu/first\n#INCLUDE sub/one.cfg\n#CFGDIR @/extra\n#INCLUDE two.cfg\n-Fu/last\n"},
        {"sub/one.cfg", "-Fu/one\n#INCLUDE beside.cfg\n"},
        {"sub/beside.cfg", "-Fu/beside\n"},
        {"extra/two.cfg", "-Fu/two\n"}},
       "/last;/two;/beside;/one;/first"},
      {"macros, case ignored, and ~/",
       {{"fpc.cfg", "-Fu/u/$fpcversion/$FPCTARGET/$FpcCpu-$fpcos\n-Fu/f/$fpcfullversion\n"
                    "-Fu/s/$fpcsubarch-$fpcmemorymodel\n-Fu~/.fppkg/$fpcversion/*\n-Fu~\n-Fu/a~/b\n"}},
       "/a~/b;^;^/.fppkg/3.2.2/*;/s/athlon64-flat;/f/3.2.2+dfsg-20;/u/3.2.2/x86_64-linux/x86_64-linux"},
      {"comments, #WRITE, #SECTION and other options are passed over",
       {{"fpc.cfg", "# -Fu/comment\n#-Fu/commented\n#WRITE -Fu/written\n#SECTION COMPILE\n-Fl/lib\n-O2\n-Fu/kept\n"
                    "-Fi/inc1;/inc2\n-Fi/inc3\n\n   \n"}},
       "/kept",
       "/inc3;/inc1;/inc2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    // Only a path: no case writes a file there. The folders of a unit path need not exist to be
    // listed, so ~ can be checked without creating the home.
    const std::string home = folder.Path() + "/home";
    for (const auto& [name, text] : c.files)
      folder.Write(name, Placed(text, folder.Path(), home));
    const fpc::CompilerConfig config = ReadConfig(folder.Path() + "/fpc.cfg", kCompiler, home);
    EXPECT_EQ(Joined(config.UnitPath), Placed(c.unitPath, folder.Path(), home));
    EXPECT_EQ(Joined(config.IncludePath), c.includePath);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(config.LeftOut.empty()) << config.LeftOut.front();
  }
}

TEST(ConfigReader, AFolderWithAMacroWithoutAValueIsLeftOutAndTold) {
  const TempFolder folder;
  const std::string file = folder.Write("fpc.cfg", "-Fu/a\n\n-Fu/b/$fpcbogus/x;/c\n-Fu/$FPCDATE\n");
  const fpc::CompilerConfig config = ReadConfig(file, kCompiler, folder.Path());
  EXPECT_EQ(Joined(config.UnitPath), "/c;/a");
  ASSERT_EQ(config.LeftOut.size(), 2u);
  EXPECT_EQ(config.LeftOut[0], file + ":3: -Fu/b/$fpcbogus/x: the macro $fpcbogus has no value for x86_64-linux");
  EXPECT_EQ(config.LeftOut[1], file + ":4: -Fu/$FPCDATE: the macro $FPCDATE has no value for x86_64-linux");

  // $fpcsubarch has the value the compiler gives only where it is known.
  const CompilerInfo arm{"/usr/bin/fpc", "3.2.2", "3.2.2", "arm", "linux"};
  EXPECT_EQ(ReadConfig(folder.Write("arm.cfg", "-Fu/$fpcsubarch\n"), arm, folder.Path()).LeftOut.size(), 1u);
}

TEST(ConfigReader, AFileThatCannotBeReadOrMakesNoSenseIsOneErrorNamingTheFileAndLine) {
  struct Row {
    const char* name;
    std::map<std::string, std::string> files;
    std::string error; // @ for the folder; ending in ": ", the start of the message, the cause after it
  };
  const Row rows[] = {
      {"#ELSE without #IFDEF", {{"fpc.cfg", "-Fu/a\n#ELSE\n"}}, "@/fpc.cfg:2: #ELSE without #IFDEF or #IFNDEF"},
      {"#ENDIF without #IFDEF",
       {{"fpc.cfg", "#IFDEF A\n#ENDIF\n#ENDIF\n"}},
       "@/fpc.cfg:3: #ENDIF without #IFDEF or #IFNDEF"},
      {"a second #ELSE",
       {{"fpc.cfg", "\n#IFDEF A\n#ELSE\n#ELSE\n#ENDIF\n"}},
       "@/fpc.cfg:4: a second #ELSE for the #IFDEF of line 2"},
      {"a missing #ENDIF names the #IFDEF left open",
       {{"fpc.cfg", "#IFDEF A\n#ENDIF\n#IFNDEF B\n#IFDEF C\n#ENDIF\n"}},
       "@/fpc.cfg:3: #IFDEF or #IFNDEF without #ENDIF"},
      {"an included file closes its own conditionals",
       {{"fpc.cfg", "#IFDEF FPC\n#INCLUDE i.cfg\n#ENDIF\n"}, {"i.cfg", "#ENDIF\n"}},
       "@/i.cfg:1: #ENDIF without #IFDEF or #IFNDEF"},
      {"an include loop",
       {{"fpc.cfg", "#INCLUDE a.cfg\n"}, {"a.cfg", "-Fu/a\n#INCLUDE fpc.cfg\n"}},
       "@/a.cfg:2: #INCLUDE fpc.cfg includes a file that is being read (@/fpc.cfg)"},
      {"a file that includes itself",
       {{"fpc.cfg", "#INCLUDE ./fpc.cfg\n"}},
       "@/fpc.cfg:1: #INCLUDE ./fpc.cfg includes a file that is being read (@/./fpc.cfg)"},
      {"an include that does not exist",
       {{"fpc.cfg", "\n#INCLUDE missing.cfg\n"}},
       "@/fpc.cfg:2: #INCLUDE missing.cfg: "},
      {"an include whose name has a macro without a value",
       {{"fpc.cfg", "#INCLUDE $bogus.cfg\n"}},
       "@/fpc.cfg:1: #INCLUDE $bogus.cfg: the macro $bogus has no value for x86_64-linux"},
      {"an include of a folder", {{"fpc.cfg", "#INCLUDE sub\n"}, {"sub/x", ""}}, "@/fpc.cfg:1: #INCLUDE sub: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempFolder folder;
    for (const auto& [name, text] : row.files)
      folder.Write(name, text);
    const std::string expected = Placed(row.error, folder.Path(), "");
    // ADD_FAILURE does not end the test, so one row that reads without an error still lets the
    // other rows run.
    try {
      ReadConfig(folder.Path() + "/fpc.cfg", kCompiler, folder.Path());
      ADD_FAILURE() << "read without an error";
    } catch (const fpc::EConfigError& e) {
      // The cause after the colon is not fixed here, so such a row checks the start of the message
      // and that something follows it.
      if (expected.compare(expected.size() - 2, 2, ": ") == 0) {
        EXPECT_EQ(e.Message().substr(0, expected.size()), expected) << e.Message();
        EXPECT_GT(e.Message().size(), expected.size()) << e.Message();
      } else {
        EXPECT_EQ(e.Message(), expected);
      }
    }
  }
  // A loop through a link to the file.
  const TempFolder folder;
  // The link has another name than the file it leads to, so comparing path texts would miss this
  // loop. The message still gives the path by which the file was included.
  folder.Write("fpc.cfg", "#INCLUDE link.cfg\n");
  std::filesystem::create_symlink(folder.Path() + "/fpc.cfg", folder.Path() + "/link.cfg");
  try {
    ReadConfig(folder.Path() + "/fpc.cfg", kCompiler, folder.Path());
    ADD_FAILURE() << "read without an error";
  } catch (const fpc::EConfigError& e) {
    EXPECT_EQ(e.Message(), folder.Path() + "/fpc.cfg:1: #INCLUDE link.cfg includes a file that is being read (" +
                               folder.Path() + "/link.cfg)");
  }
  // The file itself cannot be read: an rtl::EFileReadError naming it.
  EXPECT_THROW(ReadConfig(folder.Path() + "/none.cfg", kCompiler, folder.Path()), rtl::EFileReadError);
}

// Includes that multiply (each file including the next twice) or a large file included many
// times end the reading with an error, at once, not after a billion files.
TEST(ConfigReader, IncludesBeyondWhatAConfigurationHoldsAreAnError) {
  // No file here includes itself, so the loop check does not apply. Each level doubles the count:
  // l1.cfg would be read once, l2.cfg twice and l40.cfg 2^39 times.
  const TempFolder doubling;
  doubling.Write("fpc.cfg", "#INCLUDE l1.cfg\n");
  for (int level = 1; level < 40; ++level)
    doubling.Write("l" + std::to_string(level) + ".cfg", "-Fu/a\n#INCLUDE l" + std::to_string(level + 1) +
                                                            ".cfg\n#INCLUDE l" + std::to_string(level + 1) + ".cfg\n");
  doubling.Write("l40.cfg", "-Fu/b\n");
  const TempFolder repeating;
  // Each reading takes 1 MiB and 7 bytes, so the 16th of the 20 includes passes 16 MiB. With 21
  // files in all, the bound of 1000 files is not reached, and only the size can end the reading.
  repeating.Write("large.cfg", std::string(1u << 20, '#') + "\n-Fu/a\n");
  std::string includes;
  for (int i = 0; i < 20; ++i)
    includes += "#INCLUDE large.cfg\n";
  repeating.Write("fpc.cfg", includes);
  for (const TempFolder* folder : {&doubling, &repeating}) {
    try {
      ReadConfig(folder->Path() + "/fpc.cfg", kCompiler, folder->Path());
      ADD_FAILURE() << "read without an error";
    } catch (const fpc::EConfigError& e) {
      // Both bounds share one message, so the same check serves both folders.
      EXPECT_NE(e.Message().find(": the configuration and its includes are more than 1000 files or 16 MiB"),
                std::string::npos)
          << e.Message();
      // A search backwards from position 0 matches only at the start: the message must begin with
      // a path in the test's folder, whichever file was being read when the bound was passed.
      EXPECT_EQ(e.Message().rfind(folder->Path() + "/", 0), 0u) << e.Message();
    }
  }
  // Within the bounds a file may be included many times.
  const TempFolder many;
  many.Write("i.cfg", "-Fu/a\n");
  // One file and 500 includes make 501 files, below the bound of 1000. The includes follow one
  // another instead of nesting, so reading i.cfg again is no loop.
  many.Write("fpc.cfg", std::string("-Fu/b\n") + [] {
    std::string text;
    for (int i = 0; i < 500; ++i)
      text += "#INCLUDE i.cfg\n";
    return text;
  }());
  // The 500 equal options leave one /a, which stands before /b because it was given later.
  EXPECT_EQ(ReadConfig(many.Path() + "/fpc.cfg", kCompiler, many.Path()).UnitPath, (std::vector<std::string>{"/a", "/b"}));
}

} // namespace
