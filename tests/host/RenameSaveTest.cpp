// Saving a module under a new name, as an add-in that renames a unit asks the IDE to: the
// unit's heading and the open projects' entries follow the new file name.
#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "host/UndoableWriter.h"
#include "rtl/Exceptions.h"
#include "rtl/FileText.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using host::Ide;
using ota::IntfPtr;

// Answers the save-as question with one name, and remembers that it was asked.
void AnswerSaveAs(Ide& ide, std::optional<std::string> answer, int* asked = nullptr) {
  // The prompt runs later, when Save asks, so the answer is captured by value. The counter is
  // captured as a pointer and must still exist whenever the prompt may be called. An empty
  // optional stands for a cancelled question.
  ide.SetSaveAsPrompt([answer, asked](const std::string&) {
    if (asked != nullptr) ++*asked;
    return answer;
  });
}

// Keeps the order and any duplicates, so a file named in both branches of a conditional appears
// twice.
std::vector<std::string> ModuleFileNames(const IntfPtr<ota::IOTAProject>& project) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < project->GetModuleCount(); ++i) names.push_back(project->GetModule(i)->GetFileName());
  return names;
}

// One source file, the name it is saved under, and the bytes that should then be in the new file.
struct HeadingCase {
  const char* name;
  const char* file;
  std::string bytes;
  const char* answer;
  std::string saved; // the bytes under the new name
  // Left empty when both dialects agree. It is set for the two dotted file names, where the plain
  // dialect keeps the old heading because the file name is no unit name there.
  std::optional<std::string> plainSaved = std::nullopt; // where an IDE without dotted unit names saves otherwise
};

// Each source saved under a new name: the file and the buffer hold the new heading, the
// buffer is saved (unmodified), the old file is left as it was. A dotted file name names the
// unit only in the dialect that has dotted names.
TEST(RenameSave, TheHeadingNamesTheUnitOfTheNewFile) {
  const std::string body = "\ninterface\n\nimplementation\n\nend.\n";
  // Only the name in a real unit heading may change: the comments naming Fake, the conditional
  // directive, the layout and the hint directive stay byte for byte. Programs, libraries and
  // include files have no such heading and keep their text, and so does a unit whose new file name
  // is no identifier (my-unit) or is a reserved word (Begin).
  const HeadingCase cases[] = {
      {"plain unit", "Unit1.pas", "unit Unit1;" + body, "Unit2.pas", "unit Unit2;" + body},
      {"comments and directives around the name", "Unit1.pas",
       "{$I Defs.inc}\r\n// unit Fake;\r\n(* unit Fake2; *)\r\n{ unit Fake3; }\r\nunit {$IFDEF X}{ a }{$ENDIF} Unit1 { b };\r\nend.\r\n",
       "Renamed.pas",
       "{$I Defs.inc}\r\n// unit Fake;\r\n(* unit Fake2; *)\r\n{ unit Fake3; }\r\nunit {$IFDEF X}{ a }{$ENDIF} Renamed { b };\r\nend.\r\n"},
      {"odd layout and letter case", "Unit1.pas", "UNIT\n\n   unit1\n\n;\nEND.\n", "MyCamelUnit.PAS",
       "UNIT\n\n   MyCamelUnit\n\n;\nEND.\n"},
      {"behind a byte order mark", "Unit1.pas", "\xEF\xBB\xBFunit Unit1;" + body, "Unit2.pas",
       "\xEF\xBB\xBFunit Unit2;" + body},
      {"a hint directive after the name", "Unit1.pas", "unit Unit1 platform;" + body, "Unit2.pas",
       "unit Unit2 platform;" + body},
      {"dotted heading to dotted name", "Alpha.Beta.pas", "unit Alpha.Beta;" + body, "Gamma.Delta.Epsilon.pas",
       "unit Gamma.Delta.Epsilon;" + body, "unit Alpha.Beta;" + body},
      {"dotted heading to plain name", "Alpha.Beta.pas", "unit Alpha . Beta;" + body, "Plain.pas", "unit Plain;" + body},
      {"plain heading to dotted name", "Unit1.pas", "unit Unit1;" + body, "Org.Tools.pas", "unit Org.Tools;" + body,
       "unit Unit1;" + body},
      {"program keeps its text", "Unit1.dpr", "program Unit1;\nuses Unit1 in 'Unit1.pas';\nbegin\nend.\n", "Prog2.dpr",
       "program Unit1;\nuses Unit1 in 'Unit1.pas';\nbegin\nend.\n"},
      {"library keeps its text", "Lib1.pas", "library Lib1;\nexports F;\nbegin\nend.\n", "Lib2.pas",
       "library Lib1;\nexports F;\nbegin\nend.\n"},
      {"include file keeps its text", "Defs.inc", "const S = 'unit Fake;';\n{ unit Fake; }\n", "Defs2.inc",
       "const S = 'unit Fake;';\n{ unit Fake; }\n"},
      {"a file name that is no unit name keeps the heading", "Unit1.pas", "unit Unit1;" + body, "my-unit.pas",
       "unit Unit1;" + body},
      {"a reserved word as file name keeps the heading", "Unit1.pas", "unit Unit1;" + body, "Begin.pas",
       "unit Unit1;" + body},
  };
  for (const HeadingCase& c : cases) {
    // Each case runs in both dialects, with a fresh folder and IDE each time, as a save leaves the
    // new file behind.
    for (const pascal::TDialect dialect : {pascal::kDottedNames, pascal::kPlainNames}) {
      SCOPED_TRACE(std::string(c.name) + (dialect.dottedUnitNames ? ", dotted names" : ", plain names"));
      // For "Org.Tools.pas" this is the Org.Tools heading with dotted names and the unchanged
      // Unit1 heading with plain ones. The choice yields a new string, which the const reference
      // keeps alive until the end of the pass.
      const std::string& saved = dialect.dottedUnitNames ? c.saved : c.plainSaved.value_or(c.saved);
      TempFolder folder;
      const std::string oldFile = folder.Write(c.file, c.bytes);
      Ide ide(dialect);
      const IntfPtr<ota::IOTAModule> module = ide.OpenFile(oldFile);
      // Taken before the save and used after it: the document must live on under the new name, as
      // an add-in holding it would expect.
      host::TextDocument& document = ide.Buffer(oldFile).Document();
      AnswerSaveAs(ide, c.answer);
      ASSERT_TRUE(module->Save(true, true));
      const std::string newFile = folder.Path() + "/" + c.answer;
      EXPECT_EQ(module->GetFileName(), newFile);
      EXPECT_EQ(rtl::ReadFileBytes(newFile), saved);
      // The buffer is compared as well as the file, since a heading changed only on disk would be
      // undone by the next save.
      EXPECT_EQ(document.FileBytes(), saved);
      EXPECT_FALSE(document.Modified());
      // A heading that keeps its text must leave no step behind, or an undo would appear to do
      // nothing.
      EXPECT_EQ(document.UndoCount(), saved == c.bytes ? 0u : 1u) << "the heading is one undo step, or none";
      // A save under a new name copies; it neither removes nor rewrites the old file.
      EXPECT_EQ(rtl::ReadFileBytes(oldFile), c.bytes);
    }
  }
}

// The form file is written under the unit's new name with its bytes unchanged, and the old one
// stays. The directive {$R *.dfm} needs no change, as its star stands for the unit's own name.
TEST(RenameSave, AFormUnitTakesItsFormFileAlong) {
  TempFolder folder;
  // The length is given because the data holds a zero byte, where a plain C string would end. The
  // literal is split after \x05, since the F that follows would be read as a hex digit.
  const std::string formBytes = std::string("TPF0\x06TForm1\x05" "Form1\0\x01\r\n\xff", 20);
  const std::string unit = folder.Write("Unit1.pas", "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n{$R *.dfm}\r\n\r\nend.\r\n");
  const std::string form = folder.Write("Unit1.dfm", formBytes);
  Ide ide(pascal::kDottedNames);
  const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
  AnswerSaveAs(ide, "MainForm.pas");
  ASSERT_TRUE(module->Save(true, true));
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/MainForm.pas"),
            "unit MainForm;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n{$R *.dfm}\r\n\r\nend.\r\n");
  // Index 1 is the form's editor. It must follow the unit to the new name, or later changes to the
  // form would go to the old file.
  EXPECT_EQ(module->GetModuleFileEditor(1)->GetFileName(), folder.Path() + "/MainForm.dfm");
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/MainForm.dfm"), formBytes);
  EXPECT_EQ(rtl::ReadFileBytes(form), formBytes);
}

// A .pp unit kept for both IDEs has a form file of each, found in any letter case; both move,
// each with its own extension, and the unit may take the other unit extension.
TEST(RenameSave, AUnitWithAFormFileForEachIdeTakesBothAlong) {
  TempFolder folder;
  const std::string lfm = "object Form1: TForm1\n  Caption = 'Unit1'\nend\n";
  const std::string unit = folder.Write("unit1.pp", "unit Unit1;\n\ninterface\n\nimplementation\n\n{$R *.lfm}\n\nend.\n");
  // Differs from unit1.pp in letter case, so it is found only if the search for form files ignores
  // case.
  folder.Write("UNIT1.LFM", lfm);
  folder.Write("unit1.dfm", "object Form1: TForm1\nend\n");
  Ide ide(pascal::kDottedNames);
  const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
  // The unit and its two form files, with the .dfm before the .lfm; the indexes used below rest on
  // this.
  ASSERT_EQ(module->GetModuleFileCount(), 3);
  AnswerSaveAs(ide, "MainForm.pas");
  ASSERT_TRUE(module->Save(true, true));
  EXPECT_EQ(module->GetModuleFileEditor(1)->GetFileName(), folder.Path() + "/MainForm.dfm");
  // The extension keeps the letter case it had on disk, LFM, while the name before it is replaced.
  EXPECT_EQ(module->GetModuleFileEditor(2)->GetFileName(), folder.Path() + "/MainForm.LFM");
  // The caption 'Unit1' inside the form is left alone: form files are carried over, not searched
  // for the unit's name.
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/MainForm.LFM"), lfm);
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/MainForm.dfm"), "object Form1: TForm1\nend\n");
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/MainForm.pas"),
            "unit MainForm;\n\ninterface\n\nimplementation\n\n{$R *.lfm}\n\nend.\n");
}

// One project, one unit of it saved under a new name, and the project's source and module list as
// they should then be.
struct ProjectCase {
  const char* name;
  const char* projectFile; // in the folder's root
  std::string project;
  const char* unitFile;    // relative to the folder
  // Joined to the folder of the unit, so "../Moved/Unit2.pas" for Sub/Unit1.pas lands in Moved
  // beside Sub.
  const char* answer;      // relative to the unit's folder
  std::string renamed;     // the project's source afterwards
  std::vector<std::string> modules; // the module list afterwards, relative to the folder
};

// The open project that holds the module names the new file in its module list and in its
// source, which is modified and written by Save All; the unit's identifier stays.
TEST(RenameSave, TheOpenProjectNamesTheNewFile) {
  const std::string begin = "begin\nend.\n";
  // An entry is matched by the file it leads to, not by its text: 'UNIT1.PAS' and '.\Unit1.pas'
  // both mean Unit1.pas. The new path keeps the style of the old one, with its kind of slash and a
  // leading dot step, and a quote in it is doubled. Both branches of a conditional are changed, as
  // the project may be built either way.
  const ProjectCase cases[] = {
      {"relative name with a form comment", "App.dpr",
       "program App;\n\nuses\n  Forms,\n  Unit1 in 'Unit1.pas' {Form1},\n  Other in 'Other.pas';\n\n" + begin,
       "Unit1.pas", "Unit2.pas",
       "program App;\n\nuses\n  Forms,\n  Unit1 in 'Unit2.pas' {Form1},\n  Other in 'Other.pas';\n\n" + begin,
       {"Unit2.pas", "Other.pas"}},
      {"subfolder with backslashes", "App.dpr", "program App;\r\nuses\r\n  Unit1 in 'Sub\\Deep\\Unit1.pas';\r\n" + begin,
       "Sub/Deep/Unit1.pas", "Unit2.pas", "program App;\r\nuses\r\n  Unit1 in 'Sub\\Deep\\Unit2.pas';\r\n" + begin,
       {"Sub/Deep/Unit2.pas"}},
      {"subfolder with slashes and a dot step", "App.dpr", "program App;\nuses Unit1 in './Sub/Unit1.pas';\n" + begin,
       "Sub/Unit1.pas", "Unit2.pas", "program App;\nuses Unit1 in './Sub/Unit2.pas';\n" + begin, {"Sub/Unit2.pas"}},
      {"entry in another letter case", "App.dpr", "program App;\nuses Unit1 in 'UNIT1.PAS';\n" + begin, "Unit1.pas",
       "Unit2.pas", "program App;\nuses Unit1 in 'Unit2.pas';\n" + begin, {"Unit2.pas"}},
      {"both branches of a conditional", "App.dpr",
       "program App;\nuses\n  {$IFDEF A} Unit1 in 'Unit1.pas', {$ELSE} Unit1 in '.\\Unit1.pas', {$ENDIF}\n  Other in 'Other.pas';\n" + begin,
       "Unit1.pas", "Unit2.pas",
       "program App;\nuses\n  {$IFDEF A} Unit1 in 'Unit2.pas', {$ELSE} Unit1 in '.\\Unit2.pas', {$ENDIF}\n  Other in 'Other.pas';\n" + begin,
       {"Unit2.pas", "Unit2.pas", "Other.pas"}},
      {"moved to another folder", "App.dpr", "program App;\nuses Unit1 in 'Sub\\Unit1.pas';\n" + begin, "Sub/Unit1.pas",
       "../Moved/Unit2.pas", "program App;\nuses Unit1 in 'Moved\\Unit2.pas';\n" + begin, {"Moved/Unit2.pas"}},
      {"a quote in the new name is doubled", "App.dpr", "program App;\nuses Unit1 in 'It''s.pas';\n" + begin, "It's.pas",
       "O'Neil.pas", "program App;\nuses Unit1 in 'O''Neil.pas';\n" + begin, {"O'Neil.pas"}},
      {"package contains clause", "Pkg.dpk",
       "package Pkg;\nrequires\n  rtl;\ncontains\n  Unit1 in 'Unit1.pas';\nend.\n", "Unit1.pas", "Unit2.pas",
       "package Pkg;\nrequires\n  rtl;\ncontains\n  Unit1 in 'Unit2.pas';\nend.\n", {"Unit2.pas"}},
  };
  for (const ProjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string projectFile = folder.Write(c.projectFile, c.project);
    // Needed by the cases whose source names Other; its entry must come through unchanged.
    folder.Write("Other.pas", "unit Other;\ninterface\nimplementation\nend.\n");
    const std::string unit = folder.Write(c.unitFile, "unit Unit1;\ninterface\nimplementation\nend.\n");
    // The folder must be there before the save, because a save into a missing folder is refused.
    std::filesystem::create_directories(folder.Path() + "/Moved");
    Ide ide(pascal::kDottedNames);
    const IntfPtr<ota::IOTAProject> project = ide.OpenProject(projectFile, true);
    const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
    AnswerSaveAs(ide, c.answer);
    ASSERT_TRUE(module->Save(true, true));

    std::vector<std::string> modules;
    for (const std::string& name : c.modules) modules.push_back(folder.Path() + "/" + name);
    EXPECT_EQ(ModuleFileNames(project), modules);
    host::TextDocument& source = ide.Buffer(projectFile).Document();
    // The source changes in its buffer only; the file on disk stays old until Save All.
    EXPECT_EQ(source.FileBytes(), c.renamed);
    EXPECT_TRUE(source.Modified());
    // One step even where two entries were changed, so a single undo takes the whole rename back.
    EXPECT_EQ(source.UndoCount(), 1u);
    // Only the project is left to write, as the unit was written by its own save.
    EXPECT_EQ(ide.SaveAll(), std::vector<std::string>{projectFile});
    EXPECT_EQ(rtl::ReadFileBytes(projectFile), c.renamed);
  }
}

// The project does have an entry ending in Unit1.pas, but in the folder Other. Matching by file
// name alone would point it at the wrong unit.
TEST(RenameSave, AProjectThatDoesNotHoldTheModuleStaysAsItWas) {
  TempFolder folder;
  const std::string text = "program App;\nuses\n  Unit1 in 'Other/Unit1.pas',\n  Two in 'Two.pas';\nbegin\nend.\n";
  const std::string projectFile = folder.Write("App.dpr", text);
  folder.Write("Other/Unit1.pas", "unit Unit1;\nend.\n");
  const std::string unit = folder.Write("Unit1.pas", "unit Unit1;\nend.\n"); // same name, another file
  Ide ide(pascal::kDottedNames);
  const IntfPtr<ota::IOTAProject> project = ide.OpenProject(projectFile, true);
  const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
  AnswerSaveAs(ide, "Unit2.pas");
  ASSERT_TRUE(module->Save(true, true));
  // The unit itself is renamed as usual; only the project is left out.
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/Unit2.pas"), "unit Unit2;\nend.\n");
  // Two.pas is never written to disk, yet it is listed: the module list follows the source text
  // and does not check for the files.
  EXPECT_EQ(ModuleFileNames(project), (std::vector<std::string>{folder.Path() + "/Other/Unit1.pas", folder.Path() + "/Two.pas"}));
  EXPECT_FALSE(ide.Buffer(projectFile).Document().Modified());
  EXPECT_TRUE(ide.SaveAll().empty());
  EXPECT_EQ(rtl::ReadFileBytes(projectFile), text);
}

// A save that does not happen changes nothing: not the unit's buffer, not the project.
TEST(RenameSave, ACancelledOrRefusedOrFailedSaveChangesNothing) {
  // A save can end without effect in two ways: a question left without an answer returns false, a
  // name that cannot be used raises.
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    bool throws;
  };
  // An empty answer counts as cancelled. The other names are refused because writing there would
  // replace a file that belongs to something else, fail halfway, or, through a link, overwrite the
  // old unit itself.
  const Case cases[] = {
      {"question cancelled", std::nullopt, false},
      {"empty answer", std::string(), false},
      {"the file of another open module", std::string("Open.pas"), true},
      {"a folder that does not exist", std::string("Missing/Unit2.pas"), true},
      {"another unit of the project, not open", std::string("Other.pas"), true},
      {"a free name whose form file is there already", std::string("Taken.pas"), true},
      {"a link to the unit's own file under another name", std::string("Link.pas"), true},
      {"a hard link to the unit's own file", std::string("Hard.pas"), true},
  };
  const std::string unitText = "unit Unit1;\ninterface\nimplementation\nend.\n";
  const std::string projectText = "program App;\nuses Unit1 in 'Unit1.pas';\nbegin\nend.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string projectFile = folder.Write("App.dpr", projectText);
    const std::string unit = folder.Write("Unit1.pas", unitText);
    const std::string open = folder.Write("Open.pas", "unit Open;\nend.\n");
    const std::string other = folder.Write("Other.pas", "unit Other;\nend.\n");
    // Gives the unit a form, so a new name needs a free form file too. That is why Taken.pas is
    // refused although only Taken.dfm exists.
    folder.Write("Unit1.dfm", "object Form1: TForm1\nend\n");
    const std::string taken = folder.Write("Taken.dfm", "object Taken: TTaken\nend\n");
    // The target is relative to the folder of the link, so this points at the unit beside it. The
    // hard link below has no target to follow; it can be told only by asking whether both names
    // are the same file.
    std::filesystem::create_symlink("Unit1.pas", folder.Path() + "/Link.pas");
    std::filesystem::create_hard_link(unit, folder.Path() + "/Hard.pas");
    Ide ide(pascal::kDottedNames);
    const IntfPtr<ota::IOTAProject> project = ide.OpenProject(projectFile, true);
    // Opened so that Open.pas belongs to another module in the IDE, while Other.pas merely exists
    // on disk.
    ide.OpenFile(open);
    const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
    int asked = 0;
    AnswerSaveAs(ide, c.answer, &asked);
    if (c.throws) EXPECT_THROW(module->Save(true, true), rtl::Exception);
    else EXPECT_FALSE(module->Save(true, true));
    // Asked once and not again: a refused name goes back to the caller as an exception, with no
    // second prompt.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(module->GetFileName(), unit);
    const host::TextDocument& document = ide.Buffer(unit).Document();
    // The heading must not be changed in the buffer before the name is accepted, or a refused save
    // would leave the unit renamed in memory.
    EXPECT_EQ(document.FileBytes(), unitText);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(ModuleFileNames(project), std::vector<std::string>{unit});
    EXPECT_FALSE(ide.Buffer(projectFile).Document().Modified());
    EXPECT_EQ(rtl::ReadFileBytes(open), "unit Open;\nend.\n");
    EXPECT_EQ(rtl::ReadFileBytes(other), "unit Other;\nend.\n");
    EXPECT_EQ(rtl::ReadFileBytes(unit), unitText);
    EXPECT_EQ(rtl::ReadFileBytes(taken), "object Taken: TTaken\nend\n");
    // The form's editor must not move ahead of the unit either.
    EXPECT_EQ(module->GetModuleFileEditor(1)->GetFileName(), folder.Path() + "/Unit1.dfm");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/Unit2.pas"));
    // The form's name has to be checked before the unit is written, or a Taken.pas without its
    // form would be left over.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/Taken.pas"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/Link.dfm"));
    // Nothing may be left waiting to be written, neither the unit nor the project.
    EXPECT_TRUE(ide.SaveAll().empty());
  }
}

// UNIT1.pas equals Unit1.pas for anything that ignores letter case, as unit names do, so a
// shortcut on equal names would skip the change. Heading, module list and entry must all take the
// new spelling.
TEST(RenameSave, ANewNameThatDiffersOnlyInCaseRenamesTheHeadingAndTheEntry) {
  TempFolder folder;
  const std::string projectFile = folder.Write("App.dpr", "program App;\nuses Unit1 in 'Unit1.pas';\nbegin\nend.\n");
  const std::string unit = folder.Write("Unit1.pas", "unit Unit1;\nend.\n");
  Ide ide(pascal::kDottedNames);
  const IntfPtr<ota::IOTAProject> project = ide.OpenProject(projectFile, true);
  const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
  AnswerSaveAs(ide, "UNIT1.pas");
  ASSERT_TRUE(module->Save(true, true));
  const std::string renamed = folder.Path() + "/UNIT1.pas";
  EXPECT_EQ(module->GetFileName(), renamed);
  EXPECT_EQ(rtl::ReadFileBytes(renamed), "unit UNIT1;\nend.\n");
  EXPECT_EQ(ModuleFileNames(project), std::vector<std::string>{renamed});
  ide.SaveAll();
  // The entry takes the new case, while the identifier before "in" stays as written.
  EXPECT_EQ(rtl::ReadFileBytes(projectFile), "program App;\nuses Unit1 in 'UNIT1.pas';\nbegin\nend.\n");
}

// What the renamer does next, done by hand here: the identifier before `in` and the uses
// of the unit name the new unit. Free Pascal then compiles the project.
TEST(RenameSave, TheRenamedUnitAndItsProjectCompileWithFreePascal) {
  // The shell returns 0 if it finds fpc. Without it the test is skipped, not failed.
  if (std::system("command -v fpc >/dev/null 2>&1") != 0) GTEST_SKIP() << "fpc is not installed";
  TempFolder folder;
  const std::string projectFile =
      folder.Write("App.dpr", "program App;\r\n\r\nuses\r\n  Unit1 in 'Lib\\Unit1.pas';\r\n\r\nbegin\r\n  Unit1.Hello;\r\nend.\r\n");
  const std::string unit = folder.Write("Lib/Unit1.pas", "{$H+}\n(* the greeting *)\nunit { name: } Unit1;\n\ninterface\n\n"
                                                         "procedure Hello;\n\nimplementation\n\nprocedure Hello;\nbegin\n"
                                                         "  WriteLn('hello');\nend;\n\nend.\n");
  Ide ide(pascal::kDottedNames);
  // The returned pointer is not kept: the IDE itself holds the project open, so the save below
  // still finds it.
  ide.OpenProject(projectFile, true);
  const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
  AnswerSaveAs(ide, "Greeting.pas");
  ASSERT_TRUE(module->Save(true, true));
  host::TextDocument& source = ide.Buffer(projectFile).Document();
  {
    // Copied after the save, so the entry already reads Greeting.pas and "Unit1" is left in two
    // places: before "in" and in the call of Hello.
    const std::string text = source.Text();
    const std::unique_ptr<host::UndoableWriter> writer = source.CreateUndoableWriter();
    // The positions belong to the copied text, which does not change while the writer inserts
    // longer names. They must rise from hit to hit, as the writer copies what lies between them;
    // the 5 is the length of "Unit1".
    for (std::size_t at = text.find("Unit1"); at != std::string::npos; at = text.find("Unit1", at + 1)) {
      writer->CopyTo(static_cast<int32_t>(at));
      writer->DeleteTo(static_cast<int32_t>(at + 5));
      writer->Insert("Greeting");
    }
  }
  ide.SaveAll();
  // Stops here if the source is wrong, since the compiler's messages would then only hide the
  // cause.
  ASSERT_EQ(rtl::ReadFileBytes(projectFile),
            "program App;\r\n\r\nuses\r\n  Greeting in 'Lib\\Greeting.pas';\r\n\r\nbegin\r\n  Greeting.Hello;\r\nend.\r\n");
  std::filesystem::remove(unit); // only the renamed unit is there to compile
  // Free Pascal reads the backslash of the entry as a separator on Unix too.
  const std::string log = folder.Path() + "/fpc.log";
  // The command changes into the folder because App.dpr and its entry are relative. -FE sends the
  // output there, and the messages go to a log, which is printed if the compiler fails.
  const std::string command = "cd '" + folder.Path() + "' && fpc -Mdelphi -v0 -FE'" + folder.Path() + "' App.dpr >'" +
                              log + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << rtl::ReadFileBytes(log);
  const std::string heading = "{$H+}\n(* the greeting *)\nunit { name: } Greeting;\n";
  // Only the beginning is compared: the comment inside the heading, between "unit" and the name,
  // must have survived the rename.
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/Lib/Greeting.pas").substr(0, heading.size()), heading);
}

} // namespace
