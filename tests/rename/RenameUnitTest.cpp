/*
 * Runs the rename of a Pascal unit from the save-as question to the deletion of the old files,
 * against real files in a temporary folder. A test writes the files, opens them in a host::Ide,
 * queues the answers of a scripted user and starts the command; it then checks the disk, the
 * editor buffers, the messages and the questions asked. The order the tests rely on is: checks
 * that refuse the rename outright, the save under the new name, a check of that name, the question
 * about references with its corrections, and last the deletion of the old files. Corrections are
 * looked for in the buffers, deletions on disk.
 */
#include "rename/uRenameUnitHelper.h"

#include "ScriptedUser.h"
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "rtl/Exceptions.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace vantor;
namespace fs = std::filesystem;

// Has line ends of \n, while the expected buffer texts below have \r\n: a document's Text() gives
// \r\n whatever the file held.
constexpr const char* kUnit1 = "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n";

// Gives each test its own folder, user and Ide. The members are constructed in the order they are
// declared and destroyed in reverse, so the config home, the folder and the scripted user are
// there before the Ide and outlast it; keep ide last.
class RenameUnitTest : public ::testing::Test {
protected:
  // Creates the folders on the way, so a name such as "inc/Body.inc" works, and replaces a file
  // that is already there. The stream is a temporary that is closed at the end of its statement,
  // so the text is on disk before the path is returned.
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path path = fs::path(root.Path()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  std::string Path(const std::string& name) const { return root.Path() + "/" + name; }
  bool Exists(const std::string& name) const { return fs::exists(Path(name)); }

  // A project App.dpr of Unit1 and the units given, opened, with Unit1 current.
  void OpenProject(const std::vector<std::pair<std::string, std::string>>& units, const std::string& unit1 = kUnit1) {
    std::string uses = "  Unit1 in 'Unit1.pas'";
    Write("Unit1.pas", unit1);
    for (const auto& [name, text] : units) {
      Write(name + ".pas", text);
      uses += ",\n  " + name + " in '" + name + ".pas'";
    }
    // The units are on disk before the project that names them is opened. Unit1 is opened after
    // the project because the command works on the current module.
    ide.OpenProject(Write("App.dpr", "program App;\n\nuses\n" + uses + ";\n\nbegin\nend.\n"), true);
    ide.OpenFile(Path("Unit1.pas"));
  }

  // Renames the current module, the save-as question answered with newName.
  void Rename(const std::string& newName) {
    // The prompt stays set in the Ide after this method returns, so it holds its own copy of
    // newName. A bare name such as "Unit2.pas" ends up beside the old file.
    ide.SetSaveAsPrompt([newName](const std::string&) { return std::optional<std::string>(newName); });
    ExecuteRenameUnit();
  }

  // Reads the text as the editor holds it, which includes corrections that are not saved to disk.
  std::string BufferText(const std::string& name) { return ide.Buffer(Path(name)).Document().Text(); }

  const TempConfigHome home;
  const TempFolder root;
  ScriptedUser user;
  host::Ide ide{kDialect};
};

// Unit3 names the unit in both of its uses clauses, first as UNIT1, so that this one test covers a
// difference in case and the limit to the first clause. Unit4 does not name it and must bring no
// message.
TEST_F(RenameUnitTest, SavesUnderTheNewNameDeletesTheOldFilesAndCorrectsTheReferences) {
  OpenProject({{"Unit3", "unit Unit3;\n\ninterface\n\nuses\n  Classes, UNIT1;\n\nimplementation\n\nuses Unit1;\n\nend.\n"},
               {"Unit4", "unit Unit4;\n\ninterface\n\nimplementation\n\nend.\n"}});
  Write("Unit1.dcu", "compiled");
  user.Answers = {vcl::IDYES};
  Rename("Unit2.pas");

  EXPECT_FALSE(Exists("Unit1.pas"));
  EXPECT_FALSE(Exists("Unit1.dcu"));
  EXPECT_TRUE(Exists("Unit2.pas"));
  ASSERT_EQ(user.Asked.size(), 1u);
  EXPECT_EQ(user.Asked[0].Caption, "Rename Unit");
  EXPECT_EQ(user.Asked[0].Text, "Unit Unit1 was successfully renamed to Unit2.\r"
                                "Would you like to scan App files and correct all Unit1 references to Unit2?");
  EXPECT_EQ(user.Asked[0].Flags, vcl::MB_YESNO | vcl::MB_ICONQUESTION);

  EXPECT_EQ(BufferText("Unit3.pas"), "unit Unit3;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, Unit2;\r\n\r\n"
                                     "implementation\r\n\r\nuses Unit1;\r\n\r\nend.\r\n")
      << "the first reference only, in the new name's case";
  EXPECT_NE(BufferText("App.dpr").find("Unit2 in '"), std::string::npos) << BufferText("App.dpr");
  // The correction has to be one step, so that a single undo takes it back.
  EXPECT_EQ(ide.Buffer(Path("Unit3.pas")).Document().UndoCount(), 1u);

  std::vector<std::string> lines;
  for (const host::ToolMessage& m : ide.Messages())
    lines.push_back(fs::path(m.FileName).filename().string() + ":" + std::to_string(m.Line) + ":" +
                    std::to_string(m.Column) + ": " + m.Prefix + ": " + m.Text);
  EXPECT_EQ(lines, (std::vector<std::string>{"App.dpr:4:3: Rename Unit: Replaced Unit1 with Unit2",
                                             "Unit3.pas:6:12: Rename Unit: Replaced Unit1 with Unit2"}));
  EXPECT_TRUE(ide.Errors().empty());
}

// The code's own references to the unit are corrected with the uses clause, in one undo
// step; a reference that may mean something else is listed and left.
TEST_F(RenameUnitTest, ReferencesInCodeAreCorrectedAndDoubtfulOnesListed) {
  OpenProject({{"Users", "unit Users;\n\ninterface\n\nuses\n  Unit1;\n\nimplementation\n\n"
                         "procedure Run;\nbegin\n  Unit1.Answer; { Unit1.Answer } Writeln('Unit1.Answer');\n"
                         "  UNIT1.TThing.Create;\nend;\n\nend.\n"},
               {"Shadow", "unit Shadow;\n\ninterface\n\nuses\n  Unit1;\n\nimplementation\n\n"
                          "procedure Run(Unit1: TRecord);\nbegin\n  Unit1.Field := 1;\nend;\n\nend.\n"}});
  user.Answers = {vcl::IDYES};
  Rename("Answers.pas");

  // Two references in the code change, one of them written UNIT1, while the same words in a
  // comment and in a string stay. With the uses clause that makes three replacements, and the undo
  // count below must still be 1.
  EXPECT_EQ(BufferText("Users.pas"), "unit Users;\r\n\r\ninterface\r\n\r\nuses\r\n  Answers;\r\n\r\n"
                                     "implementation\r\n\r\nprocedure Run;\r\nbegin\r\n  Answers.Answer; "
                                     "{ Unit1.Answer } Writeln('Unit1.Answer');\r\n  Answers.TThing.Create;\r\n"
                                     "end;\r\n\r\nend.\r\n");
  EXPECT_EQ(ide.Buffer(Path("Users.pas")).Document().UndoCount(), 1u);
  EXPECT_NE(BufferText("Shadow.pas").find("uses\r\n  Answers;"), std::string::npos);
  EXPECT_NE(BufferText("Shadow.pas").find("  Unit1.Field := 1;"), std::string::npos) << "a parameter of that name";

  std::vector<std::string> lines;
  for (const host::ToolMessage& m : ide.Messages())
    lines.push_back(fs::path(m.FileName).filename().string() + ":" + std::to_string(m.Line) + ":" +
                    std::to_string(m.Column) + ": " + m.Text);
  // Shadow.pas gets both kinds of message: its uses clause at 6:3 is corrected, the code at 12:3
  // is not. The 10:15 in the text is where the parameter is declared: "procedure Run(" takes 14
  // columns, so Unit1 starts at the 15th.
  EXPECT_EQ(lines, (std::vector<std::string>{"App.dpr:4:3: Replaced Unit1 with Answers",
                                             "Users.pas:6:3: Replaced Unit1 with Answers",
                                             "Users.pas:12:3: Replaced Unit1 with Answers",
                                             "Users.pas:13:3: Replaced Unit1 with Answers",
                                             "Shadow.pas:6:3: Replaced Unit1 with Answers",
                                             "Shadow.pas:12:3: Unit1 not corrected: the file also uses Unit1 as a name of "
                                             "its own, at 10:15, which may be what is meant here"}));
}

// Every project of the group that names the unit has its entry moved by the save: each is
// corrected as the active one is, a unit they share once.
TEST_F(RenameUnitTest, EveryProjectOfTheGroupThatNamesTheUnitIsCorrected) {
  const std::string users = "unit Shared;\n\ninterface\n\nuses\n  Unit1;\n\nimplementation\n\nend.\n";
  Write("Unit1.pas", kUnit1);
  Write("Shared.pas", users);
  Write("Own.pas", "unit Own;\n\ninterface\n\nuses\n  Unit1;\n\nimplementation\n\nend.\n");
  Write("App.dpr", "program App;\n\nuses\n  Unit1 in 'Unit1.pas',\n  Shared in 'Shared.pas';\n\nbegin\nend.\n");
  // Names Shared as App does, and Own, which App does not have. Its own code also uses the unit,
  // so a project file has to be corrected beyond its uses clause.
  Write("Other.dpr", "program Other;\n\nuses\n  Unit1 in 'Unit1.pas',\n  Shared in 'Shared.pas',\n  Own in 'Own.pas';\n\n"
                     "begin\n  Unit1.Run;\nend.\n");
  // Opening the group brings in both projects; Unit1 is opened after it to be the current module.
  ide.OpenFile(Write("Group.bpg", "PROJECTS = App.exe Other.exe\n\nApp.exe: App.dpr\n\nOther.exe: Other.dpr\n"));
  ide.OpenFile(Path("Unit1.pas"));
  user.Answers = {vcl::IDYES};
  Rename("Unit2.pas");

  EXPECT_EQ(BufferText("Other.dpr"), "program Other;\r\n\r\nuses\r\n  Unit2 in 'Unit2.pas',\r\n  Shared in 'Shared.pas',\r\n"
                                     "  Own in 'Own.pas';\r\n\r\nbegin\r\n  Unit2.Run;\r\nend.\r\n");
  EXPECT_NE(BufferText("Own.pas").find("uses\r\n  Unit2;"), std::string::npos) << BufferText("Own.pas");
  EXPECT_NE(BufferText("Shared.pas").find("uses\r\n  Unit2;"), std::string::npos) << BufferText("Shared.pas");
  // Shared is reached through both projects; a second pass over it would add to this count or to
  // the messages below.
  EXPECT_EQ(ide.Buffer(Path("Shared.pas")).Document().UndoCount(), 1u);
  std::vector<std::string> lines;
  for (const host::ToolMessage& m : ide.Messages())
    lines.push_back(fs::path(m.FileName).filename().string() + ":" + std::to_string(m.Line) + ":" +
                    std::to_string(m.Column) + ": " + m.Text);
  // The order is project by project, each project file before its units. Shared.pas therefore
  // stands under App.dpr and does not come again after Other.dpr.
  EXPECT_EQ(lines, (std::vector<std::string>{"App.dpr:4:3: Replaced Unit1 with Unit2",
                                             "Shared.pas:6:3: Replaced Unit1 with Unit2",
                                             "Other.dpr:4:3: Replaced Unit1 with Unit2",
                                             "Other.dpr:9:3: Replaced Unit1 with Unit2",
                                             "Own.pas:6:3: Replaced Unit1 with Unit2"}));
  EXPECT_EQ(user.Asked.size(), 1u) << "one question for the group";
  EXPECT_FALSE(Exists("Unit1.pas"));
}

// The code of an include file is compiled where a file includes it, and may be included by
// files that do not use the unit: the rename changes no include file, and lists each
// reference in one, also in one that it includes, at its own line; the unit's own include
// files count too. Files that do not use the unit and names that are no reference are passed
// over, and each include file is read once.
TEST_F(RenameUnitTest, ReferencesInIncludeFilesAreListedAndLeft) {
  // Written with \r\n, and read back below in binary mode, so that the comparison is byte for byte
  // and a change of line ends alone would fail it.
  const std::string body = "  Unit1.Answer;\r\n  {$I Deeper}\r\n";
  Write("inc/Body.inc", body);
  // Body.inc includes this file as "Deeper" with no extension, so the .pas has to be found beside
  // Body.inc and not in the folder of Users.pas.
  Write("inc/Deeper.pas", "\n\n  X := unit1.TThing.Create; { Unit1.Answer }\n");
  Write("Own.inc", "Unit1.Answer := 1;\n");
  Write("Alone.inc", "Unit1.Answer;\n");
  // Users includes Body.inc twice, once with a backslash and once quoted with a slash, and both
  // must count as one file. Missing.inc does not exist and {$I+} is a compiler switch rather than
  // an include; neither may bring a message. Alone.inc does hold the name, but Stranger, which
  // includes it, does not use the unit.
  OpenProject({{"Users", "unit Users;\n\ninterface\n\nuses\n  Unit1;\n\nimplementation\n\nprocedure Run;\nbegin\n"
                         "{$I inc\\Body.inc}\n{$INCLUDE 'inc/Body.inc'}\n{$I Missing.inc}{$I+}\nend;\n\nend.\n"},
               {"Stranger", "unit Stranger;\n\ninterface\n\nimplementation\n\n{$I Alone.inc}\n\nend.\n"}},
              "unit Unit1;\n\ninterface\n\nimplementation\n\ninitialization\n{$I Own.inc}\nend.\n");
  user.Answers = {vcl::IDYES};
  Rename("Answers.pas");

  std::ifstream in(Path("inc/Body.inc"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), body) << "an include file is not changed";
  std::vector<std::string> lines;
  // The replacements in the uses clauses are left out, so that only the references left alone are
  // compared.
  for (const host::ToolMessage& m : ide.Messages())
    if (m.Text.find("Replaced") == std::string::npos)
      lines.push_back(fs::path(m.FileName).filename().string() + ":" + std::to_string(m.Line) + ":" +
                      std::to_string(m.Column) + ": " + m.Text);
  const std::string of = ", which the rename does not change";
  // Own.inc is said to belong to Answers.pas because the unit already has its new name when the
  // scan runs. For Deeper.pas the message names Body.inc, the file that includes it directly, and
  // keeps the spelling unit1 found there; in "  X := unit1" that name starts at column 8.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Own.inc:1:1: Unit1 not corrected: it stands in an include file of " + Path("Answers.pas") + of,
                       "Body.inc:1:3: Unit1 not corrected: it stands in an include file of " + Path("Users.pas") + of,
                       "Deeper.pas:3:8: unit1 not corrected: it stands in an include file of " + Path("inc/Body.inc") +
                           of}));
}

// The IDE renames the heading that a unit's file holds; one that an include file holds keeps
// the old name, and the compiler takes no unit whose name is not its file's. Such a unit is
// not renamed at all: nothing is saved or asked.
TEST_F(RenameUnitTest, AUnitWhoseHeadingAnIncludeFileHoldsIsNotRenamed) {
  Write("Whole.inc", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n");
  OpenProject({{"Unit3", "unit Unit3;\n\ninterface\n\nuses Unit1;\n\nimplementation\n\nend.\n"}},
              "{ the unit } {$I Whole.inc}\n");
  // Yes would let the rename go on if a question came after all, so the empty list of questions
  // below is not owed to a refusing answer.
  user.Answer = vcl::IDYES;
  try {
    Rename("Unit2.pas");
    ADD_FAILURE() << "renamed";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot rename " + Path("Unit1.pas") +
                               ": it holds no unit heading of its own (an include file may hold it) to take the "
                               "new name; nothing is renamed");
  }
  EXPECT_TRUE(Exists("Unit1.pas"));
  EXPECT_FALSE(Exists("Unit2.pas"));
  EXPECT_TRUE(user.Asked.empty());
  EXPECT_NE(BufferText("App.dpr").find("Unit1 in 'Unit1.pas'"), std::string::npos);
  // The save under a new name is what moves the project's entry, so an unmodified project shows
  // that the rename stopped before it.
  EXPECT_FALSE(ide.Buffer(Path("App.dpr")).Document().Modified());
}

// A large unit whose every reference is left (each in a with statement) lists them all, each
// at its own line.
TEST_F(RenameUnitTest, ManyReferencesLeftInALargeUnitAreListedQuickly) {
  constexpr int kLines = 40000;
  std::string code;
  for (int i = 0; i < kLines; ++i) code += "  with R do Unit1.Answer := Z;\n";
  OpenProject({{"Large", "unit Large;\n\ninterface\n\nuses\n  Unit1;\n\nimplementation\n\nprocedure Run;\nbegin\n" +
                             code + "end;\n\nend.\n"}});
  user.Answers = {vcl::IDYES};
  Rename("Answers.pas");

  std::vector<const host::ToolMessage*> left;
  for (const host::ToolMessage& m : ide.Messages())
    if (m.Text.find("not corrected") != std::string::npos) left.push_back(&m);
  // Stops the test when the count differs, as left.back() must not be called on an empty list.
  ASSERT_EQ(left.size(), static_cast<std::size_t>(kLines));
  EXPECT_EQ(left.back()->Line, 12 + kLines - 1);
  EXPECT_EQ(left.back()->Column, 13);
  EXPECT_NE(left.back()->Text.find("with statement at " + std::to_string(12 + kLines - 1) + ":3"), std::string::npos)
      << left.back()->Text;
}

// The .dfm beside Unit1.pas makes the module one of two files, and the save has to write both
// under the new name before both old ones go. The answer No concerns the references alone: the old
// files are deleted all the same.
TEST_F(RenameUnitTest, AFormUnitLosesBothOldFilesInTheModulesOrder) {
  Write("Unit1.dfm", "object Form1: TForm1\nend\n");
  OpenProject({});
  user.Answer = vcl::IDNO;
  Rename("Main.pas");
  EXPECT_FALSE(Exists("Unit1.pas"));
  EXPECT_FALSE(Exists("Unit1.dfm"));
  EXPECT_TRUE(Exists("Main.pas"));
  EXPECT_TRUE(Exists("Main.dfm"));
  EXPECT_TRUE(ide.Messages().empty()) << "No to the scan changes nothing";
}

// When the new name leads to the old file, the old file is the one just saved, and deleting it
// would lose the unit. Comparing the two paths as text is not enough: "sub/../Unit1.pas" differs
// from "Unit1.pas" but is the same file.
TEST_F(RenameUnitTest, AFileJustSavedIsNeverDeletedWhateverPathLeadsToIt) {
  struct Case {
    const char* name;
    std::string newName;
    std::vector<const char*> kept;
  };
  const Case cases[] = {
      {"the same name again", "Unit1.pas", {"Unit1.pas"}},
      {"the same name through another spelling", "sub/../Unit1.pas", {"Unit1.pas"}},
  };
  for (const Case& c : cases) {
    // Removes the folder itself too; the next line brings it back together with sub, which has to
    // exist for the path "sub/../Unit1.pas" to resolve.
    fs::remove_all(root.Path());
    fs::create_directories(Path("sub"));
    Write("Unit1.dfm", "object Form1: TForm1\nend\n");
    host::Ide::SaveAsPrompt none;
    // Without this the modules of the round before would still be open when the files are written
    // anew.
    ide.Modules().CloseAll();
    OpenProject({});
    user.Answer = vcl::IDNO;
    Rename(c.newName);
    for (const char* name : c.kept) EXPECT_TRUE(Exists(name)) << c.name << ": " << name;
  }
}

// On POSIX systems the mode of a file does not keep it from being deleted, since that depends on
// its folder; the question therefore has to come from a look at the mode, not from a deletion that
// failed.
TEST_F(RenameUnitTest, AReadOnlyOldFileIsAskedForAndCancelStopsTheRename) {
  OpenProject({});
  const std::string dcu = Write("Unit1.dcu", "compiled");
  ::chmod(dcu.c_str(), 0444);
  // The old files go last, after the question whether to correct the references.
  user.Answers = {vcl::IDNO, vcl::IDCANCEL};
  // The answers are used in the order of the questions: No to the references, then Cancel for the
  // read-only file, which raises EAbort. By then the new file is saved, so Cancel keeps the
  // remaining old file but does not undo the rename.
  EXPECT_THROW(Rename("Unit2.pas"), rtl::EAbort);
  ASSERT_EQ(user.Asked.size(), 2u);
  EXPECT_EQ(user.Asked[1].Text, "File " + dcu + " is read only. Delete anyway?");
  EXPECT_EQ(user.Asked[1].Flags, vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION);
  EXPECT_TRUE(Exists("Unit1.dcu"));
  EXPECT_TRUE(Exists("Unit2.pas")) << "the new file stays saved";

  struct stat info {};
  ASSERT_EQ(::stat(dcu.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u) << "a file that was not deleted keeps its mode";
}

TEST_F(RenameUnitTest, YesDeletesAReadOnlyFile) {
  OpenProject({});
  const std::string dcu = Write("Unit1.dcu", "compiled");
  ::chmod(dcu.c_str(), 0444);
  // The same two questions as in the test before, the second now answered with Yes.
  user.Answers = {vcl::IDNO, vcl::IDYES};
  Rename("Unit2.pas");
  EXPECT_FALSE(Exists("Unit1.dcu"));
}

// With no project open there are no files to scan for references, so the question is left out,
// while the old file is still deleted.
TEST_F(RenameUnitTest, WithoutAProjectTheFilesGoAndNothingIsAsked) {
  Write("Unit1.pas", kUnit1);
  ide.OpenFile(Path("Unit1.pas"));
  Rename("Unit2.pas");
  EXPECT_FALSE(Exists("Unit1.pas"));
  EXPECT_TRUE(user.Asked.empty());
}

TEST_F(RenameUnitTest, CancelledSaveAsChangesNothing) {
  OpenProject({});
  // An empty optional is the cancelled question. Rename() cannot be used here because it always
  // answers with a name.
  ide.SetSaveAsPrompt([](const std::string&) { return std::optional<std::string>(); });
  ExecuteRenameUnit();
  EXPECT_TRUE(Exists("Unit1.pas"));
  EXPECT_TRUE(user.Asked.empty());
}

TEST_F(RenameUnitTest, AModuleThatCannotBeOpenedIsReportedAndPassedOver) {
  OpenProject({{"Unit3", "unit Unit3;\n\ninterface\n\nuses Unit1;\n\nimplementation\n\nend.\n"}});
  // The project names a module whose file is gone.
  const std::string dpr = Path("App.dpr");
  // The file goes after the project is opened but before the rename, which is when the scan first
  // needs to open Unit3.
  fs::remove(Path("Unit3.pas"));
  user.Answers = {vcl::IDYES};
  Rename("Unit2.pas");
  bool reported = false;
  for (const host::ToolMessage& m : ide.Messages())
    if (m.FileName == Path("Unit3.pas") && m.Line == 0 && m.Column == 0 && m.Prefix == "Rename Unit") reported = true;
  EXPECT_TRUE(reported);
}

TEST_F(RenameUnitTest, ADottedNameIsOneNameInTheNewerBuild) {
  OpenProject({{"Unit3", "unit Unit3;\n\ninterface\n\nuses Alpha.Unit1, Unit1;\n\nimplementation\n\nend.\n"}});
  user.Answers = {vcl::IDYES};
  Rename("Unit2.pas");
  // Where dotted names are known, the Unit1 in Alpha.Unit1 is part of another unit's name and must
  // stay, and the first real reference is the one after the comma. For a build without them the
  // result is not checked.
  if (kBuild.dottedUnitNames) {
    EXPECT_NE(BufferText("Unit3.pas").find("uses Alpha.Unit1, Unit2;"), std::string::npos) << BufferText("Unit3.pas");
  }
}

// The IDE asks for the new name and saves under it at once: a name that cannot hold the unit
// is refused then, before any correction or deletion, and the old files stay the unit that
// compiles. Where the build knows no dotted unit names, neither does its IDE: Alpha.Beta.pas
// cannot hold the unit there. Nor can the name of another unit of the project (Unit3).
TEST_F(RenameUnitTest, ANewFileThatCannotHoldTheUnitIsRefusedOnceTheIDESavedIt) {
  // The list mixes several grounds for refusal: names that are no identifier, such as "1st" or the
  // empty part in "Alpha..Beta"; words the language reads in its own way, such as Begin; files
  // that are not .pas or .pp; and Unit3, which is taken whatever its case or extension.
  std::vector<std::string> newNames = {"my-unit.pas", "it's a.pas", "Begin.pas", "1st.pas",  "Alpha..Beta.pas",
                                       "Index.pas",   "Unit2.inc",  "Unit1.lpr", "UNIT3.PP",  "unit3.pp"};
  if (!kDialect.dottedUnitNames) newNames.push_back("Alpha.Beta.pas");
  for (const std::string& newName : newNames) {
    SCOPED_TRACE(newName);
    fs::remove_all(root.Path());
    ide.Modules().CloseAll();
    user.Asked.clear();
    // The Ide is shared by all rounds and its messages are not cleared, so the check at the end
    // compares with the count from before.
    const std::size_t before = ide.Messages().size();
    Write("Unit1.dfm", "object Form1: TForm1\nend\n");
    OpenProject({{"Unit3", "unit Unit3;\n\ninterface\n\nuses Unit1;\n\nimplementation\n\nend.\n"}});
    user.Answer = vcl::IDYES;
    try {
      Rename(newName);
      ADD_FAILURE() << "renamed";
    } catch (const ERenameRefused&) {
      ADD_FAILURE() << "refused as if nothing were saved";
    } catch (const rtl::Exception& e) {
      // Looking backwards from position 0 can match only at the start, so this tests that the
      // message begins with the text.
      EXPECT_EQ(e.Message().rfind("Cannot rename " + Path("Unit1.pas") + " as " + Path(newName) + ": ", 0), 0u)
          << e.Message();
      EXPECT_NE(e.Message().find("its old files stay and no reference is corrected"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(Exists(newName)) << "the IDE saved it";
    EXPECT_TRUE(Exists("Unit1.pas"));
    EXPECT_TRUE(Exists("Unit1.dfm"));
    EXPECT_TRUE(user.Asked.empty()) << "no scan is offered";
    // An unopened Unit3 shows that the scan for references did not start.
    EXPECT_TRUE(ide.Modules().FindModule(Path("Unit3.pas")).Get() == nullptr) << "Unit3 is not even opened";
    EXPECT_EQ(ide.Messages().size(), before);
  }
}

// What the rename is refused for before anything is saved or asked, so that the Rename Unit
// command and every front end refuse it alike.
TEST_F(RenameUnitTest, ARenameTheFilesDoNotAllowIsRefusedBeforeAnythingIsSaved) {
  struct Row {
    const char* name;
    std::string unit1;             // the text of Unit1.pas, which the project App.dpr names
    // Called in each round after the project is opened. It has to be a function, since a file
    // written while the table is built would be removed at the start of the first round.
    std::function<void()> arrange; // with Unit1.pas current, unless it opens another module
    ERenameRefused::TReason reason;
    std::string says;
  };
  // The first row shows that the extension decides before the content: Unit1.inc holds a proper
  // unit heading and is still refused. The last is the reverse, a .pas file whose heading, after a
  // directive, is that of a program.
  const Row rows[] = {
      {"the current module is no unit source", kUnit1, [&] { ide.OpenFile(Write("Unit1.inc", kUnit1)); },
       ERenameRefused::TReason::NotAUnitSource,
       "Cannot rename " + Path("Unit1.inc") + ": it is no unit source file (.pas or .pp); nothing is renamed"},
      {"a read-only project names the unit", kUnit1, [&] { ::chmod(Path("App.dpr").c_str(), 0444); },
       ERenameRefused::TReason::ReadOnlyProject,
       "Cannot rename " + Path("Unit1.pas") + ": the project " + Path("App.dpr") +
           " that names it is read-only; nothing is renamed"},
      {"a program's heading", "{$MODE objfpc}\nprogram Unit1;\nbegin\nend.\n", [] {},
       ERenameRefused::TReason::NoUnitHeading,
       "Cannot rename " + Path("Unit1.pas") + ": its heading makes it a program, not a unit; nothing is renamed"},
  };
  const auto filesThere = [&] {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root.Path())) files.push_back(entry.path().string());
    // The order in which a directory is walked is not specified, so the paths are sorted to make
    // two lists comparable.
    std::sort(files.begin(), files.end());
    return files;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(root.Path());
    ide.Modules().CloseAll();
    user.Asked.clear();
    OpenProject({}, row.unit1);
    row.arrange();
    const std::vector<std::string> files = filesThere();
    bool askedForTheName = false;
    // Answers with a name that would be accepted, so a rename that got this far would go on and be
    // noticed. It refers to a variable of this round, and so must not be called after it; the next
    // round sets its own.
    ide.SetSaveAsPrompt([&](const std::string&) {
      askedForTheName = true;
      return std::optional<std::string>(Path("Unit2.pas"));
    });
    try {
      ExecuteRenameUnit();
      ADD_FAILURE() << "renamed";
    } catch (const ERenameRefused& e) {
      EXPECT_EQ(e.Reason(), row.reason);
      EXPECT_EQ(e.Message(), row.says);
    }
    EXPECT_FALSE(askedForTheName);
    EXPECT_TRUE(user.Asked.empty());
    // Compares the names of the files, so a new, deleted or renamed one would show, but not a
    // change of content.
    EXPECT_EQ(filesThere(), files);
    EXPECT_FALSE(ide.Buffer(Path("App.dpr")).Document().Modified());
    ::chmod(Path("App.dpr").c_str(), 0644);
  }
}

// The names alone: what a front end that knows the new name checks before it opens anything.
TEST(RenameUnitNames, EitherNameThatCannotHoldTheUnitIsRefused) {
  using enum ERenameRefused::TReason;
  struct Row {
    const char* file;
    const char* newFile;
    std::optional<ERenameRefused::TReason> reason; // none: allowed
    const char* why;                               // in Why(), for the new name's reasons
  };
  // Nothing exists under /p or /q, so the check has to work on the names alone. The second row
  // allows an extension in any case and a move to another folder; App.dpr is refused for the old
  // name although its new name is fine.
  const Row rows[] = {
      {"/p/Unit1.pas", "/p/Renamed.pas", std::nullopt, ""},
      {"/p/Unit1.PAS", "/q/Other.Pas", std::nullopt, ""},
      {"/p/App.dpr", "/p/Other.pas", NotAUnitSource, ""},
      {"/p/Unit1.pas", "/p/Other.dfm", NewFileNotAUnitSource, ""},
      {"/p/Unit1.pas", "/p/Other", NewFileNotAUnitSource, ""},
      {"/p/Unit1.pas", "/p/my-unit.pas", NewNameNotAUnitName, "a unit name is an identifier"},
      {"/p/Unit1.pas", "/p/Begin.pas", NewNameNotAUnitName, "'Begin' is a reserved word"},
      {"/p/Unit1.pas", "/p/Name.pas", NewNameReadAsKeyword, "'Name' is read as a keyword of its own"},
      {"/p/Unit1.pas", "/p/My.Renamed.pas", kBuild.dottedUnitNames ? std::nullopt : std::optional(NewNameNotAUnitName),
       "a unit name is an identifier"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " as " + row.newFile);
    try {
      TRenameUnitHelper::CheckNames(row.file, row.newFile);
      EXPECT_FALSE(row.reason.has_value()) << "allowed";
    } catch (const ERenameRefused& e) {
      // Has to stop the test when no reason was expected, since the next line reads the optional.
      ASSERT_TRUE(row.reason.has_value()) << e.Message();
      EXPECT_EQ(e.Reason(), *row.reason);
      // An empty why is found in any text, so the rows without one check the reason alone.
      EXPECT_NE(e.Why().find(row.why), std::string::npos) << e.Why();
      EXPECT_NE(e.Message().find("; nothing is renamed"), std::string::npos) << e.Message();
    }
  }
}

TEST_F(RenameUnitTest, TheCommandNeedsACurrentModule) {
  // Nothing has been opened in this Ide, so there is no module to rename, and the command has to
  // fail by assertion instead of asking for a name.
  EXPECT_THROW(ExecuteRenameUnit(), rtl::EAssertionFailed);
}

} // namespace
