/*
 * Runs the command-line tool on a small tree of unit folders and compares its exit status,
 * standard output and error text with exact expectations. The fixture builds the tree anew for
 * each test. Lines() turns short relative names into the listing the tool should print, and
 * FindUnit() supplies the subcommand and extensions that the searches share. Which file wins when
 * two folders hold the same name depends on the order of the folders in the path, so the order
 * inside path strings and expected lists is part of what is tested.
 */
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The search paths of find-unit and add-unit --find as Free Pascal's configuration writes
// them: folders followed by /* and /**, lists read from a file, and what the search says
// when it has nothing to search.
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string &file) {
  // A file that cannot be opened reads as an empty string, so a missing result shows up as a
  // failed comparison.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A tree of unit folders: Classes.pp in two of them (fcl's name sorts first), a folder
// below one, a unit beside them, a hidden folder and a link back up to the top.
class SearchPathsCli : public ::testing::Test {
protected:
  // The body already uses Path(), which works because the members home and root are constructed
  // before it runs.
  SearchPathsCli() {
    for (const char *name :
         {"units/fcl/Classes.pp", "units/rtl/Classes.pp", "units/rtl/SysUtils.pp", "units/rtl/sysutils.inc",
          "units/fcl/deep/Deep.pas", "units/Top.pas", "units/.git/Hidden.pas", "@x/AtUnit.pas"})
      Write(name, "unit x;\n");
    // This must follow the writes: they create units/fcl, and a link cannot be made in a folder
    // that does not exist. It points to its own ancestor, so a search that followed it blindly
    // would not end.
    fs::create_directory_symlink(Path("units"), Path("units/fcl/loop"));
  }

  std::string Path(const std::string &name) const { return root.Path() + "/" + name; }
  void Write(const std::string &name, const std::string &text) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // What find-unit prints for each file, in its format.
  std::string Lines(const std::vector<std::string> &files) const {
    // A leading '*' in an entry is not part of the name: it marks the line expected as selected.
    // "*units/Top.pas" gives "* Top.pas", a tab, the full path and a line break; without the star
    // the line begins with two spaces.
    std::string lines;
    for (const std::string &file : files) {
      const bool selected = file[0] == '*';
      const std::string name = file.substr(selected ? 1 : 0);
      lines += std::string(selected ? "* " : "  ") + fs::path(name).filename().string() + "\t" + Path(name) + "\n";
    }
    return lines;
  }
  ToolResult FindUnit(std::vector<std::string> args) const {
    // Inserted in front, because the subcommand has to come before the caller's own arguments.
    args.insert(args.begin(), {"find-unit", "--extensions", ".pas,.pp,.inc"});
    return RunTool(args);
  }

  const TempConfigHome home;
  const TempFolder root;
};

TEST_F(SearchPathsCli, FoldersFollowedByOneOrTwoStarsAreExpandedInOrder) {
  struct Row {
    std::string path;
    std::vector<std::string> files;
  };
  const Row rows[] = {
      // The sub-folders only, in the byte order of their names: fcl's Classes wins.
      {Path("units/*"), {"units/fcl/Classes.pp", "units/rtl/sysutils.inc", "units/rtl/SysUtils.pp"}},
      // Every folder, level by level; the hidden one passed over, the link back up once.
      {Path("units/**"),
       {"units/fcl/Classes.pp", "units/fcl/deep/Deep.pas", "units/rtl/sysutils.inc", "units/rtl/SysUtils.pp",
        "units/Top.pas"}},
      // An explicit folder listed first keeps its place.
      {Path("units/rtl") + ";" + Path("units/**"),
       {"units/rtl/Classes.pp", "units/fcl/deep/Deep.pas", "units/rtl/sysutils.inc", "units/rtl/SysUtils.pp",
        "units/Top.pas"}},
      // Only a trailing /* or /** is expanded; a leading '@' reads a file only at the start.
      {Path("units/*/deep") + ";" + Path("@x"), {"@x/AtUnit.pas"}},
  };
  for (const Row &row : rows) {
    const ToolResult r = FindUnit({"--library-path", row.path});
    EXPECT_EQ(r.status, 0) << row.path << "\n" << r.err;
    EXPECT_EQ(r.out, Lines(row.files)) << row.path;
  }
}

TEST_F(SearchPathsCli, AtFileReadsThePathFromAFile) {
  // The first line ends in CR LF, then come an empty line and one of spaces, and the last line
  // holds two folders. If the CR stayed on the first folder's name, units/rtl would not be found
  // and Classes.pp would come from units/fcl.
  Write("paths.txt", Path("units/rtl") + "\r\n\n   \n" + Path("units/fcl/deep") + ";" + Path("units/fcl") + "\n");
  const std::vector<std::string> expected = {"units/rtl/Classes.pp", "units/fcl/deep/Deep.pas",
                                             "units/rtl/sysutils.inc", "units/rtl/SysUtils.pp"};
  ToolResult r = FindUnit({"--library-path", "@" + Path("paths.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Lines(expected));
  // The library path is emptied so that the files can come from the browsing path alone.
  r = FindUnit({"--library-path", "", "--browsing-path", "@" + Path("paths.txt")});
  EXPECT_EQ(r.out, Lines(expected)) << "the browsing path alike";

  const std::string sourceFile = Path("Unit1.pas");
  Write("Unit1.pas", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n");
  // "Dee" is only part of a name. Deep is the one unit on this path that contains it, and the
  // source has no uses clause yet, so the whole clause is new in the result.
  r = RunTool({"add-unit", "--find", sourceFile, "Dee", "--library-path", "@" + Path("paths.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Read(sourceFile).find("uses\n  Deep;"), std::string::npos) << Read(sourceFile);

  // Each list ends with the option under test: the file argument is appended after it, and
  // args.back() names it in the expected message.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"find-unit", "--library-path"},
        std::vector<std::string>{"add-unit", "--find", sourceFile, "Deep", "--browsing-path"}}) {
    std::vector<std::string> call = args;
    call.push_back("@" + Path("missing.txt"));
    r = RunTool(call);
    // An unreadable list file gives status 2, unlike the status 1 of a search that has nothing to
    // search.
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tolvane: " + args.back() + " @" + Path("missing.txt") + ": Cannot read file \"" +
                         Path("missing.txt") + "\": No such file or directory\n");
  }
}

TEST_F(SearchPathsCli, NothingToSearchIsToldWithHowToSetItUp) {
  const std::string noLibrary = "tolvane: nothing to search: the library path names no folder and there is no project; "
                                "set it with 'tolvane env set LibraryPath DIR' or pass --library-path (by default it "
                                "is fpc's unit path, where fpc is installed)\n";
  const std::string sourceFile = Path("Unit1.pas");
  const std::string unit = "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n";
  Write("Unit1.pas", unit);
  struct Call {
    std::vector<std::string> args;
    std::string err;
  };
  // A path of separators alone, ";" or ",", counts as empty. The find-project row without --paths
  // relies on a configuration that names no project folders.
  const Call calls[] = {
      {{"find-unit", "sys", "--library-path", "", "--browsing-path", ";"}, noLibrary},
      {{"add-unit", "--find", sourceFile, "SysUtils", "--library-path", ""}, noLibrary},
      {{"find-project"},
       "tolvane: nothing to search: no project folders are set; add one with 'tolvane "
       "projects-path add DIR' or pass --paths\n"},
      {{"find-project", "--paths", ","},
       "tolvane: nothing to search: no project folders are set; add one with "
       "'tolvane projects-path add DIR' or pass --paths\n"},
  };
  for (const Call &call : calls) {
    const ToolResult r = RunTool(call.args);
    EXPECT_EQ(r.status, 1) << call.args[0];
    EXPECT_EQ(r.out, "") << call.args[0];
    EXPECT_EQ(r.err, call.err) << call.args[0];
  }
  // One of the calls was an add-unit on this file, which must leave its text exactly as it was.
  EXPECT_EQ(Read(sourceFile), unit) << "nothing is added as typed";
}

TEST_F(SearchPathsCli, TheUnitSourceIsSelectedBeforeTheIncludeFileOfItsName) {
  // The lower-case query matches both files and is spelled just like the include file, yet the .pp
  // file is the one marked. The order of the listing stays by name.
  const ToolResult r = FindUnit({"sysutils", "--library-path", Path("units/rtl")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Lines({"units/rtl/sysutils.inc", "*units/rtl/SysUtils.pp"}));
}

TEST_F(SearchPathsCli, AllListsEveryFileOfANameInTheOrderFound) {
  const std::string path = Path("units/rtl") + ";" + Path("units/**");
  ToolResult r = FindUnit({"clas", "--all", "--library-path", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "* Classes.pp\t" + Path("units/rtl/Classes.pp") + "\n  Classes.pp\t" + Path("units/fcl/Classes.pp") +
                       "\tlater\n");
  r = FindUnit({"--all", "--json", "--library-path", Path("units/*")});
  EXPECT_EQ(r.out, "[\n  {\"name\":\"Classes.pp\",\"path\":\"" + Path("units/fcl/Classes.pp") +
                       "\",\"selected\":false,\"first\":true},\n  {\"name\":\"Classes.pp\",\"path\":\"" +
                       Path("units/rtl/Classes.pp") +
                       "\",\"selected\":false,\"first\":false},\n  {\"name\":"
                       "\"sysutils.inc\",\"path\":\"" +
                       Path("units/rtl/sysutils.inc") +
                       "\",\"selected\":false,"
                       "\"first\":true},\n  {\"name\":\"SysUtils.pp\",\"path\":\"" +
                       Path("units/rtl/SysUtils.pp") + "\",\"selected\":false,\"first\":true}\n]\n");
  r = FindUnit({"clas", "--library-path", path});
  EXPECT_EQ(r.out, "* Classes.pp\t" + Path("units/rtl/Classes.pp") + "\n") << "without --all, the first alone";
}

} // namespace
