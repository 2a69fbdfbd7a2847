#include "TempConfigHome.h"
#include "TempFolder.h"
#include "TmpfsMount.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the commands do with what they cannot read: the settings file, a folder of a search;
// and what a failed write of the settings leaves.
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnit = "unit Unit1;\n\ninterface\n\nuses\n  SysUtils;\n\nimplementation\n\nend.\n";

std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of files for the searches and a unit to add to, all of which another user may
// read and write: the tool may run as nobody (RunToolUnprivileged).
class CannotReadCli : public ::testing::Test {
protected:
  CannotReadCli() {
    fs::permissions(root.Path(), fs::perms::all);
    fs::permissions(home.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    Write("lib/StrUtils.pas", "unit StrUtils;\n");
    Write("proj/P.dpr", "program P;\nbegin\nend.\n");
    Write("proj/sub/Q.dpr", "program Q;\nbegin\nend.\n");
  }

  std::string Path(const std::string& name) const { return root.Path() + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // The unit as it was, which the tool as another user may rewrite.
  std::string FreshUnit() const {
    Write("Unit1.pas", kUnit);
    fs::permissions(Path("Unit1.pas"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    return Path("Unit1.pas");
  }

  const TempConfigHome home;
  const TempFolder root;
};

// Each command that reads the settings tells a settings file it cannot read, naming it, and
// ends with 1; those that can do their work without the settings still do it. A command
// whose flags take the place of all it would read tells nothing. The file stays as it was.
TEST_F(CannotReadCli, EveryCommandThatReadsTheSettingsTellsAFileItCannotRead) {
  struct Fault {
    const char* name;
    std::function<void()> make;
  };
  const std::string valid = R"({"Software":{"Corvale":{"Vantor":{"FindExtensions":".pas"}}}})";
  const Fault faults[] = {
      {"not JSON", [&] { home.WriteHive("{\"Software\": {"); }},
      {"a folder", [&] { fs::create_directories(home.HiveFile()); }},
      {"a file that may not be read",
       [&] {
         home.WriteHive(valid);
         fs::permissions(home.HiveFile(), fs::perms::none);
       }},
      // Which no write replaces either: the file it was to lead to is elsewhere.
      {"a link that leads to no file",
       [&] {
         fs::create_directories(fs::path(home.HiveFile()).parent_path());
         fs::create_symlink(root.Path() + "/elsewhere/registry.json", home.HiveFile());
       }},
  };
  const std::string lib = Path("lib");
  const std::string unit = Path("Unit1.pas");
  struct Call {
    std::vector<std::string> args;
    int status;
    bool tells;              // names the settings file
    std::string out;         // standard output, whole
    const char* added;       // what the unit gains; null: it stays as it was
    const char* alsoSays;    // more on standard error; null: nothing
  };
  const Call calls[] = {
      {{"add-unit", unit, "Classes"}, 1, true, "", "SysUtils, Classes;", "the IDE takes the default right margin"},
      {{"add-unit", "--find", unit, "strutils", "--library-path", lib}, 1, true, "", "SysUtils, StrUtils;",
       "the search runs without it"},
      // Without its library path the search has nothing to search: it says so, and adds nothing.
      {{"add-unit", "--find", unit, "strut"}, 1, true, "", nullptr, "tolvane: nothing to search: the library path names no folder"},
      {{"find-unit", "--library-path", lib}, 1, true, "  StrUtils.pas\t" + lib + "/StrUtils.pas\n", nullptr,
       "the search runs without it"},
      {{"find-project"}, 1, true, "", nullptr, nullptr},
      {{"configure", "--extensions", "pas"}, 1, true, "", nullptr, nullptr},
      {{"projects-path", "list"}, 1, true, "", nullptr, nullptr},
      {{"env", "list"}, 1, true, "", nullptr, nullptr},
      {{"env", "set", "RightMargin", "90"}, 1, true, "", nullptr, nullptr},
      {{"config", "list"}, 1, true, "", nullptr, nullptr},
      {{"config", "set", "FindExtensions", ".pas"}, 1, true, "", nullptr, nullptr},
      // What these read of the settings, the command line gives.
      {{"add-unit", unit, "Classes", "--margin", "70"}, 0, false, "", "SysUtils, Classes;", nullptr},
      {{"find-project", "--paths", Path("proj")}, 0, false,
       "  P.dpr\t" + Path("proj") + "/P.dpr\n  Q.dpr\t" + Path("proj") + "/sub/Q.dpr\n", nullptr, nullptr},
  };
  for (const Fault& fault : faults) {
    fault.make();
    const std::string hive = fs::is_regular_file(home.HiveFile()) ? Read(home.HiveFile()) : "";
    for (const Call& call : calls) {
      std::string command;
      for (const std::string& arg : call.args) command += " " + arg;
      SCOPED_TRACE(std::string(fault.name) + ":" + command);
      FreshUnit();
      const ToolResult r = RunToolUnprivileged(call.args);
      EXPECT_EQ(r.status, call.status) << r.err;
      EXPECT_EQ(r.err.find(home.HiveFile()) != std::string::npos, call.tells) << r.err;
      if (call.alsoSays != nullptr) {
        EXPECT_NE(r.err.find(call.alsoSays), std::string::npos) << r.err;
      }
      EXPECT_EQ(r.out, call.out);
      if (call.added != nullptr) {
        EXPECT_NE(Read(unit).find(call.added), std::string::npos) << Read(unit);
      } else {
        EXPECT_EQ(Read(unit), kUnit);
      }
      if (fs::is_symlink(home.HiveFile())) {
        EXPECT_FALSE(fs::exists(home.HiveFile())) << "the link leads nowhere still";
      } else if (hive.empty()) {
        EXPECT_TRUE(fs::is_directory(home.HiveFile()));
      } else {
        EXPECT_EQ(Read(home.HiveFile()), hive);
      }
    }
    fs::remove_all(home.HiveFile());
  }
}

// A folder that exists and cannot be read is told, a line each and once, after which the
// search goes on; the listing is whole and the status 1. A folder that does not exist is
// passed over in silence.
TEST_F(CannotReadCli, FoldersThatCannotBeReadAreToldAndTheListingIsWhole) {
  fs::create_directories(Path("locked"));
  Write("locked/Hidden.pas", "unit Hidden;\n");
  Write("locked/Hidden.dpr", "program Hidden;\nbegin\nend.\n");
  // A folder's name may hold a line break, which its line writes as the listing does.
  fs::create_directories(Path("odd/line\nbreak"));
  for (const char* folder : {"locked", "proj/sub", "odd/line\nbreak"}) fs::permissions(Path(folder), fs::perms::none);
  struct Reopen {
    std::vector<std::string> folders;
    ~Reopen() {
      for (const std::string& folder : folders) fs::permissions(folder, fs::perms::owner_all);
    }
  } reopen{{Path("locked"), Path("proj/sub"), Path("odd/line\nbreak")}};
  const std::string lib = Path("lib"), locked = Path("locked"), missing = Path("missing"), proj = Path("proj");
  const std::string toldLocked = "tolvane: cannot read folder " + locked + ": Permission denied\n";
  const std::string toldOdd = "tolvane: cannot read folder " + Path("odd/line\\nbreak") + ": Permission denied\n";
  const std::string unit = Path("Unit1.pas");
  struct Call {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    const char* added; // what the unit gains; null: it is not added to
  };
  const Call calls[] = {
      {{"find-unit", "--library-path", lib + ";" + locked + ";" + missing}, 1,
       "  StrUtils.pas\t" + lib + "/StrUtils.pas\n", toldLocked, nullptr},
      {{"find-unit", "strut", "--library-path", locked + ";" + lib, "--json"}, 1,
       "[\n  {\"name\":\"StrUtils.pas\",\"path\":\"" + lib + "/StrUtils.pas\",\"selected\":true}\n]\n", toldLocked,
       nullptr},
      {{"find-project", "--paths", proj + "," + locked + "," + missing}, 1, "  P.dpr\t" + proj + "/P.dpr\n",
       toldLocked + "tolvane: cannot read folder " + proj + "/sub: Permission denied\n", nullptr},
      {{"find-unit", "--library-path", lib + ";" + Path("odd/line\nbreak")}, 1,
       "  StrUtils.pas\t" + lib + "/StrUtils.pas\n", toldOdd, nullptr},
      {{"find-project", "--paths", Path("odd")}, 1, "", toldOdd, nullptr},
      {{"--build", "60", "find-project", "--paths", proj + "," + locked}, 1, "  P.dpr\t" + proj + "/P.dpr\n",
       toldLocked, nullptr},
      {{"add-unit", "--find", unit, "strutils", "Contnrs", "--library-path", lib + ";" + locked}, 1, "",
       toldLocked + "tolvane: nothing found for 'Contnrs'; added as typed\n", "SysUtils, StrUtils, Contnrs;"},
      // A folder that cannot be read met in an expansion, or as the folder of a "/*", is told
      // once.
      {{"find-unit", "--library-path", locked + "/*;" + root.Path() + "/*"}, 1,
       "  StrUtils.pas\t" + lib + "/StrUtils.pas\n", toldLocked, nullptr},
      {{"find-unit", "--library-path", proj + "/**"}, 1, "",
       "tolvane: cannot read folder " + proj + "/sub: Permission denied\n", nullptr},
      {{"find-unit", "--library-path", lib + ";" + missing}, 0, "  StrUtils.pas\t" + lib + "/StrUtils.pas\n", "",
       nullptr},
      {{"find-project", "--paths", missing + "," + Path("lib/StrUtils.pas")}, 0, "", "", nullptr},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.args[0] + " " + call.args[1] + " " + call.args[2]);
    FreshUnit();
    const ToolResult r = RunToolUnprivileged(call.args);
    EXPECT_EQ(r.status, call.status) << r.err;
    EXPECT_EQ(r.out, call.out);
    EXPECT_EQ(r.err, call.err);
    if (call.added != nullptr) EXPECT_NE(Read(unit).find(call.added), std::string::npos) << Read(unit);
    else EXPECT_EQ(Read(unit), kUnit);
  }
}

// A change of the settings that fails leaves the file byte for byte as it was, also one
// written by hand without the key that the change would have made. On a full disk a write
// needs room for the old file and the new one: 28 KB of 64 are enough to make the key,
// where a value of 30 KB more cannot be written.
TEST_F(CannotReadCli, ChangesThatFailLeaveTheSettingsFileByteForByte) {
  const std::string large(30000, 'p');
  struct Call {
    const char* name;
    std::vector<std::string> args;
    bool fillsTheDisk;
    const char* says;
  };
  const Call calls[] = {
      {"env set, a value too large", {"env", "set", "LibraryPath", large}, true, "registry.json"},
      {"config set, a value too large", {"config", "set", "ProjectSearchPath", large}, true, "registry.json"},
      {"configure, extensions too large", {"configure", "--extensions", large}, true, "registry.json"},
      {"projects-path add, a folder too large", {"projects-path", "add", "/" + large}, true, "registry.json"},
      {"config set, a name that is not UTF-8", {"config", "set", "--force", "N\xF6", "x"}, false, "UTF-8"},
      {"config unset, a value that is not there", {"config", "unset", "FindExtensions"}, false, "no value"},
  };
  const std::string hive = "{\"Other\": {\"Pad\": \"" + std::string(28000, 'x') + "\",  \"B\":1, \"A\":2}}\n";
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    std::optional<TmpfsMount> disk;
    std::optional<TempConfigHome> place;
    if (call.fillsTheDisk) {
      disk.emplace(64 * 1024);
      if (!disk->Mounted()) {
        std::cerr << "skipped: " << disk->Error() << '\n';
        continue;
      }
      place.emplace(disk->Path());
    } else {
      place.emplace();
    }
    place->WriteHive(hive);
    const ToolResult r = RunTool(call.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(call.says), std::string::npos) << r.err;
    EXPECT_TRUE(place->ReadHive() == hive) << "the file changed";
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(place->Path() + "/tolvane"))
      if (entry.path().filename().string().find(".lock") == std::string::npos)
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, std::set<std::string>{"registry.json"}) << "a temporary file was left";
  }
}

} // namespace
