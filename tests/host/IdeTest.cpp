/*
 * Drives a whole Ide through the interfaces an add-in uses, from services and menus to modules,
 * projects, buffers and saving. Most tests write units to a temporary folder, open them and
 * compare what the services, the module lookup and the disk say afterwards. A living Ide is
 * reached through global pointers that serve one host at a time, so an earlier Ide has to be gone
 * before the next is made, which the inner scopes see to. Text written with LF line ends is seen
 * with CR LF in a buffer and goes back to disk with LF.
 */
#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "ota/IDEServices.h"
#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "vcl/Application.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using host::Ide;
using host::IdeOptions;
using ota::IntfPtr;

// The build, 90 or 60, picks the interface id to ask for. QueryByTest gives an empty pointer when
// the interface is not offered, which the EXPECT_FALSE checks rely on.
template <class I>
IntfPtr<I> Query(const IntfPtr<ota::IBorlandIDEServices>& services, int build) {
  return ota::QueryByTest<I>(services, ota::IIDOf<I>(build));
}

// Reads the whole text in blocks. The position asked for is the number of bytes already held, so a
// call goes on where the last one ended, and a count of 0 ends the loop. The count is also what
// append takes, so the block needs no terminator.
std::string ReadAll(const IntfPtr<ota::IOTAEditReader>& reader) {
  std::string text;
  // Small on purpose of the check: a text takes several calls and blocks end anywhere. Of "unit
  // U;" with its line break, the first block holds the seven characters and the second starts with
  // the CR LF.
  char block[7];
  int32_t n;
  while ((n = reader->GetText(static_cast<int32_t>(text.size()), block, sizeof block)) > 0) text.append(block, n);
  return text;
}

TEST(Ide, OffersTheConfiguredServicesInBothBuildsAndSetsTheGlobals) {
  for (const int build : {90, 60}) {
    {
      Ide ide(pascal::kDottedNames);
      ASSERT_EQ(ota::BorlandIDEServices.Get(), ide.Services());
      EXPECT_TRUE(Query<ota::IOTAKeyboardServices>(ota::BorlandIDEServices, build));
      EXPECT_TRUE(Query<ota::INTAServices>(ota::BorlandIDEServices, build));
      EXPECT_TRUE(Query<ota::IOTAModuleServices>(ota::BorlandIDEServices, build));
      EXPECT_TRUE(ota::ToolServices);
    }
    // Destroying the IDE clears the globals, which also makes room for the second one below.
    EXPECT_FALSE(ota::BorlandIDEServices);
    EXPECT_FALSE(ota::ToolServices);
    IdeOptions options;
    // Three services are switched off and the wizard services stay on, so leaving some out must
    // not take the others along.
    options.KeyboardServices = false;
    options.MessageServices = false;
    options.ToolServices = false;
    Ide ide(pascal::kDottedNames, options);
    EXPECT_FALSE(Query<ota::IOTAKeyboardServices>(ota::BorlandIDEServices, build));
    EXPECT_FALSE(Query<ota::IOTAMessageServices>(ota::BorlandIDEServices, build));
    EXPECT_TRUE(Query<ota::IOTAWizardServices>(ota::BorlandIDEServices, build));
    EXPECT_FALSE(ota::ToolServices);
  }
}

// The globals can point at one host only: a second is refused and changes nothing, and a
// host that fails while it is made gives its place up.
TEST(Ide, AProcessRunsOneHostAtATime) {
  {
    Ide ide(pascal::kDottedNames);
    // Written out instead of EXPECT_THROW because the message is checked as well.
    try {
      Ide second(pascal::kDottedNames);
      FAIL() << "a second host was made";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), "Another IDE host is running in this process");
    }
    // The refused constructor must not have cleared or redirected anything: the services and the
    // main form are still those of the first host.
    EXPECT_EQ(ota::BorlandIDEServices.Get(), ide.Services());
    ASSERT_NE(vcl::Application, nullptr);
    EXPECT_EQ(vcl::Application->MainForm()->Name(), "AppBuilder");
  }
  IdeOptions badMenu;
  // A component's name has to be an identifier, so the spaces make the constructor throw.
  badMenu.FileMenuItems = {{"not a name", "&Open"}};
  // The outer parentheses are needed: braces do not protect a comma in a macro argument, and the
  // preprocessor would split the expression there.
  EXPECT_THROW((Ide{pascal::kDottedNames, badMenu}), rtl::Exception);
  EXPECT_FALSE(ota::BorlandIDEServices);
  EXPECT_FALSE(ota::ToolServices);
  EXPECT_EQ(vcl::Application, nullptr);
  // Succeeds only if the failed host has also given up its claim to the process.
  Ide next(pascal::kDottedNames);
  EXPECT_EQ(ota::BorlandIDEServices.Get(), next.Services());
}

TEST(Ide, TheFileMenuIsTheFirstTopLevelItemAndHoldsTheConfiguredItems) {
  {
    IdeOptions options;
    // The second name is in lower case, so the checks show both that a name is kept as configured
    // and that it is found in another spelling.
    options.FileMenuItems = {{"FileOpenItem", "&Open"}, {"fileclosedfilesitem", "&Reopen"}};
    Ide ide(pascal::kDottedNames, options);
    auto services = Query<ota::INTAServices>(ota::BorlandIDEServices, 90);
    vcl::TMenuItem* file = services->GetMainMenu()->Items()->Items(0);
    ASSERT_EQ(file->Count(), 2);
    EXPECT_EQ(file->Items(1)->Name(), "fileclosedfilesitem");
    EXPECT_EQ(ide.FindMenuItem("FILECLOSEDFILESITEM"), file->Items(1));
  }
  // Made without options, this host shows the default File menu. The temporary lives to the end of
  // the full expression, so the item is still there when its caption is read.
  EXPECT_EQ(Ide(pascal::kDottedNames).FindMenuItem("FileClosedFilesItem")->Caption(), "&Reopen");
}

TEST(Ide, AUnitWithAFormFileHasItAsASecondEditorThatIsNoSourceEditor) {
  TempFolder folder;
  const std::string unit = folder.Write("Main.pas", "unit Main;\ninterface\nimplementation\nend.\n");
  // Unit and form differ in the case of both name and extension, so pairing them has to ignore
  // case, while the editor reports the form's name as it is on disk.
  const std::string form = folder.Write("MAIN.DFM", "object Form1: TForm1\nend\n");
  const std::string plain = folder.Write("Plain.pas", "unit Plain;\nend.\n");
  Ide ide(pascal::kDottedNames);
  auto module = ide.OpenFile(unit);
  ASSERT_EQ(module->GetModuleFileCount(), 2);
  EXPECT_EQ(module->GetModuleFileEditor(0)->GetFileName(), unit);
  EXPECT_EQ(module->GetModuleFileEditor(1)->GetFileName(), form);
  EXPECT_TRUE(ota::QueryByTest<ota::IOTASourceEditor>(module->GetModuleFileEditor(0), ota::IOTASourceEditor::IID90));
  EXPECT_FALSE(ota::QueryByTest<ota::IOTASourceEditor>(module->GetModuleFileEditor(1), ota::IOTASourceEditor::IID60));
  // The index one past the last editor is refused by an exception, not answered with an empty
  // pointer.
  EXPECT_THROW(module->GetModuleFileEditor(2), rtl::Exception);
  EXPECT_EQ(ide.OpenFile(plain)->GetModuleFileCount(), 1);
  // Found without regard to case; the one opened last is in front.
  auto modules = Query<ota::IOTAModuleServices>(ota::BorlandIDEServices, 90);
  EXPECT_EQ(modules->FindModule(folder.Path() + "/main.PAS"), module);
  EXPECT_FALSE(modules->FindModule(folder.Path() + "/Other.pas"));
  EXPECT_EQ(modules->CurrentModule()->GetFileName(), plain);
  EXPECT_EQ(ota::ToolServices->GetCurrentFile(), plain);
  // Showing an editor brings its module to the front without opening anything: until here
  // Plain.pas was current, and the top buffer changes along with the module.
  module->GetModuleFileEditor(0)->Show();
  EXPECT_EQ(modules->CurrentModule(), module);
  EXPECT_EQ(Query<ota::IOTAEditorServices>(ota::BorlandIDEServices, 60)->GetTopBuffer()->GetFileName(), unit);
  auto actions = Query<ota::IOTAActionServices>(ota::BorlandIDEServices, 90);
  // An add-in gets a plain false for a missing file, not an exception.
  EXPECT_FALSE(actions->OpenFile(folder.Path() + "/Missing.pas"));
  ASSERT_EQ(ide.Errors().size(), 1u) << "the IDE tells why, as it reports errors";
  EXPECT_NE(ide.Errors()[0].find("Missing.pas"), std::string::npos) << ide.Errors()[0];
}

// Names are found without regard to case, but two files whose names differ only in case
// are two modules, each with its own text: the one asked for is the one that opens.
TEST(Ide, FilesWhoseNamesDifferOnlyInCaseAreTwoModules) {
  // Needs a file system that tells upper from lower case; on another the second write would
  // replace the first file.
  TempFolder folder;
  const std::string upper = folder.Write("Main.pas", "unit Main;\nend.\n");
  const std::string lower = folder.Write("main.pas", "unit main; { another }\nend.\n");
  Ide ide(pascal::kDottedNames);
  auto first = ide.OpenFile(upper);
  auto second = ide.OpenFile(lower);
  ASSERT_NE(first, second);
  EXPECT_EQ(second->GetFileName(), lower);
  // The comment inside the second unit makes the texts differ, so this shows that its buffer was
  // not filled from the first module.
  EXPECT_EQ(ide.Buffer(lower).Document().Text(), "unit main; { another }\r\nend.\r\n");
  EXPECT_EQ(ide.FindModule(upper), first);
  EXPECT_EQ(ide.FindModule(lower), second);
  // Both modules match this spelling when case is ignored, and the one opened first answers.
  EXPECT_EQ(ide.FindModule(folder.Path() + "/MAIN.pas"), first) << "a name of no file of its own";
  // Its file removed, a module is still found by its own name, and closes alone.
  std::filesystem::remove(lower);
  EXPECT_EQ(ide.FindModule(lower), second);
  EXPECT_TRUE(ide.Modules().CloseUnit(lower));
  EXPECT_EQ(ide.FindModule(upper), first);
}

TEST(Ide, ACurrentModuleWithoutTopBufferAndASetCurrentFileName) {
  TempFolder folder;
  const std::string unit = folder.Write("U.pas", "unit U;\nend.\n");
  Ide ide(pascal::kDottedNames);
  auto module = ide.OpenFile(unit);
  // The current module, the top buffer and the reported file name are separate states. Taking the
  // top buffer away leaves the module current, and the name set next is reported although no
  // buffer is on top.
  ide.SetTopBuffer(nullptr);
  ide.SetCurrentFileName(unit);
  EXPECT_EQ(Query<ota::IOTAModuleServices>(ota::BorlandIDEServices, 60)->CurrentModule(), module);
  EXPECT_FALSE(Query<ota::IOTAEditorServices>(ota::BorlandIDEServices, 60)->GetTopBuffer());
  EXPECT_EQ(ota::ToolServices->GetCurrentFile(), unit);
  ide.SetCurrentFileName(std::nullopt);
  EXPECT_EQ(ota::ToolServices->GetCurrentFile(), "");
}

TEST(Ide, AProjectOpenedAloneIsTheActiveProjectOfAGroupAndReadsItsOptions) {
  TempFolder folder;
  folder.Write("src/Unit1.pas", "unit Unit1;\nend.\n");
  // The program's in clause and the search path below are written with backslashes; both have to
  // come out as full paths with forward slashes.
  const std::string dpr = folder.Write("App.dpr", "program App;\nuses\n  Forms,\n  Unit1 in 'src\\Unit1.pas';\nbegin\nend.\n");
  folder.Write("App.dof", "[Directories]\nSearchPath=lib;..\\common\n");
  Ide ide(pascal::kDottedNames);
  ASSERT_TRUE(Query<ota::IOTAActionServices>(ota::BorlandIDEServices, 90)->OpenProject(dpr, true));
  IntfPtr<ota::IOTAProjectGroup> group;
  // The project was opened without a group of its own on disk, so the group is found by asking the
  // open modules for its interface until one has it.
  for (int i = 0; i < ide.ModuleCount() && !group; ++i)
    group = ota::QueryByTest<ota::IOTAProjectGroup>(ide.Module(i), ota::IOTAProjectGroup::IID90);
  ASSERT_TRUE(group);
  auto project = group->GetActiveProject();
  ASSERT_TRUE(project);
  EXPECT_EQ(project->GetFileName(), dpr);
  // UnitDir is answered from the SearchPath entry of App.dof, with its parts resolved against the
  // project's folder: lib becomes a folder inside it, and ..\common one beside it.
  EXPECT_EQ(project->GetProjectOptions()->GetOptionValue("UnitDir"),
            folder.Path() + "/lib;" + std::filesystem::path(folder.Path()).parent_path().string() + "/common");
  // Forms has no in clause and is not counted, which leaves Unit1.
  ASSERT_EQ(project->GetModuleCount(), 1);
  auto info = project->GetModule(0);
  EXPECT_EQ(info->GetFileName(), folder.Path() + "/src/Unit1.pas");
  auto unit = info->OpenModule();
  ASSERT_TRUE(unit);
  EXPECT_EQ(ide.FindModule(info->GetFileName()), unit);
  EXPECT_EQ(info->OpenModule(), unit); // open already: the same module
}

TEST(Ide, AProjectGroupMakesItsFirstProjectActive) {
  Ide ide(pascal::kDottedNames);
  // The path is joined by the compiler from adjacent literals, so the macro has to expand to a
  // string literal.
  auto group = ota::QueryByCast<ota::IOTAProjectGroup>(ide.OpenFile(TOLVANE_EXAMPLES_DIR "/Examples.bpg"),
                                                       ota::IOTAProjectGroup::IID60);
  auto project = group->GetActiveProject();
  ASSERT_TRUE(project);
  // The active project is itself open as a module, not just named by the group.
  EXPECT_TRUE(ide.FindModule(project->GetFileName()));
  EXPECT_GT(project->GetModuleCount(), 0);
  auto environment = Query<ota::IOTAServices>(ota::BorlandIDEServices, 90)->GetEnvironmentOptions();
  // Set after the environment object was fetched: the object has to answer with the present value,
  // not with one taken when it was handed out.
  ide.SetEnvironmentOption("LibraryPath", "/opt/lib");
  EXPECT_EQ(environment->GetOptionValue("librarypath"), "/opt/lib");
  EXPECT_EQ(environment->GetOptionValue("BrowsingPath"), "");
}

// One writer is one undo step; undoing restores the bytes; nothing unmodified is rewritten.
TEST(Ide, ReadersWritersAndViewsOverTheBuffer) {
  TempFolder folder;
  const std::string bytes = "unit U;\ninterface\nuses Windows;\nimplementation\nend.\n";
  const std::string unit = folder.Write("U.pas", bytes);
  Ide ide(pascal::kDottedNames);
  auto editor = ota::QueryByCast<ota::IOTAEditBuffer>(ide.OpenFile(unit)->GetModuleFileEditor(0), ota::IOTAEditBuffer::IID90);
  const std::string text = ReadAll(editor->CreateReader());
  EXPECT_EQ(text, "unit U;\r\ninterface\r\nuses Windows;\r\nimplementation\r\nend.\r\n");
  EXPECT_EQ(editor->GetBufferOptions()->GetRightMargin(), 80);

  ide.Buffer(unit).View()->SetCursorPos({6, 3});
  auto view = editor->GetTopView();
  ASSERT_TRUE(view);
  ota::TOTAEditPos cursor = view->GetCursorPos();
  ota::TOTACharPos charPos{};
  view->ConvertPos(true, cursor, charPos);
  EXPECT_EQ(charPos, (ota::TOTACharPos{5, 3}));
  // The offset counts a line break as two characters: 9 for the first line, 11 for the second and
  // 5 within the third make 25.
  EXPECT_EQ(view->CharPosToPos(charPos), static_cast<int32_t>(text.find("Windows")));

  // The search starts at Windows because the first semicolon of the text belongs to the unit line.
  const auto semicolon = static_cast<int32_t>(text.find(';', text.find("Windows")));
  {
    // The scope releases the writer before the text is read again and the undo step is looked at.
    auto writer = editor->CreateUndoableWriter();
    writer->CopyTo(semicolon);
    // "uses Windows" has 12 characters, so the writer stands just before the semicolon.
    EXPECT_EQ(writer->GetCurrentPos(), (ota::TOTACharPos{12, 3}));
    // The bare LF in the inserted text shows up as CR LF in the buffer.
    writer->Insert(",\nSysUtils");
    // A writer moves forward only. The refusal does not spoil the insertion made before it, as the
    // text below shows.
    EXPECT_THROW(writer->CopyTo(0), rtl::Exception);
  }
  EXPECT_EQ(ReadAll(editor->CreateReader()), "unit U;\r\ninterface\r\nuses Windows,\r\nSysUtils;\r\nimplementation\r\nend.\r\n");
  host::TextDocument& document = ide.Buffer(unit).Document();
  ASSERT_TRUE(document.Undo());
  EXPECT_FALSE(document.CanUndo());
  // The bytes for the file have LF line ends again, although the buffer holds CR LF.
  EXPECT_EQ(document.FileBytes(), bytes);

  // After the undo the text equals what is on disk, so neither SaveAll nor the module's own Save
  // may write; the unchanged time of the file proves it.
  const auto written = std::filesystem::last_write_time(unit);
  EXPECT_TRUE(ide.SaveAll().empty());
  EXPECT_TRUE(ide.OpenFile(unit)->Save(false, false));
  EXPECT_EQ(std::filesystem::last_write_time(unit), written);
  // The redo makes the text differ from the disk again, so SaveAll now writes this one file and
  // names it.
  ASSERT_TRUE(document.Redo());
  EXPECT_EQ(ide.SaveAll(), std::vector<std::string>{unit});
  EXPECT_EQ(rtl::ReadFileBytes(unit), "unit U;\ninterface\nuses Windows,\nSysUtils;\nimplementation\nend.\n");
}

TEST(Ide, SaveWithANewNameAsksAndMovesTheModuleWithItsForm) {
  TempFolder folder;
  const std::string unit = folder.Write("Old.pas", "unit Old;\nend.\n");
  folder.Write("Old.dfm", "object F: TF\nend\n");
  Ide ide(pascal::kDottedNames);
  auto module = ide.OpenFile(unit);
  EXPECT_FALSE(module->Save(true, true)); // nobody answers: cancelled
  std::string asked;
  ide.SetSaveAsPrompt([&](const std::string& name) -> std::optional<std::string> {
    asked = name;
    // A bare name without a folder ends up in the folder of the module being saved.
    return std::string("New.pas");
  });
  ASSERT_TRUE(module->Save(true, true));
  EXPECT_EQ(asked, unit);
  const std::string renamed = folder.Path() + "/New.pas";
  EXPECT_EQ(module->GetFileName(), renamed);
  EXPECT_EQ(module->GetModuleFileEditor(0)->GetFileName(), renamed);
  EXPECT_EQ(module->GetModuleFileEditor(1)->GetFileName(), folder.Path() + "/New.dfm");
  // The unit's heading follows the new file name; the form next to it moves with its content
  // unchanged.
  EXPECT_EQ(rtl::ReadFileBytes(renamed), "unit New;\nend.\n");
  EXPECT_EQ(rtl::ReadFileBytes(folder.Path() + "/New.dfm"), "object F: TF\nend\n");
  EXPECT_EQ(ide.FindModule(renamed), module);
  EXPECT_FALSE(ide.FindModule(unit));
}

TEST(Ide, SaveAsOverAnotherOpenModuleIsRefused) {
  TempFolder folder;
  const std::string a = folder.Write("A.pas", "unit A;\nend.\n");
  const std::string b = folder.Write("B.pas", "unit B;\nend.\n");
  Ide ide(pascal::kDottedNames);
  // Opened first, so that the name chosen in the prompt belongs to another open module. B.pas must
  // also keep its text on disk.
  ide.OpenFile(b);
  ide.SetSaveAsPrompt([](const std::string&) -> std::optional<std::string> { return std::string("B.pas"); });
  EXPECT_THROW(ide.OpenFile(a)->Save(true, true), rtl::Exception);
  EXPECT_EQ(rtl::ReadFileBytes(b), "unit B;\nend.\n");
}

TEST(Ide, ObjectsKeptAfterTheIdeHasGoneFailCleanly) {
  IntfPtr<ota::IOTAModuleServices> modules;
  {
    Ide ide(pascal::kDottedNames);
    // This pointer outlives the IDE. It keeps the services object alive but not the host behind
    // it, so a later call has to throw instead of reaching into a destroyed IDE.
    modules = Query<ota::IOTAModuleServices>(ota::BorlandIDEServices, 90);
  }
  EXPECT_THROW(modules->GetModuleCount(), rtl::Exception);
}

// The front end hears of every change, whether an add-in made it through the services or
// the front end itself; a rename is told as one, with the projects that changed with it.
class RecordingObserver : public host::IdeObserver {
public:
  void EditorShown(host::TEditBuffer& buffer) override { Heard.push_back("shown " + Name(buffer.GetFileName())); }
  void ModuleClosed(host::TEditBuffer* source, const std::string& fileName) override {
    // The suffix records whether a source buffer came with the call.
    Heard.push_back("closed " + Name(fileName) + (source != nullptr ? " with source" : ""));
  }
  void ModuleFileRenamed(const std::string& oldFileName, const std::string& newFileName) override {
    Heard.push_back("renamed " + Name(oldFileName) + " " + Name(newFileName));
  }
  void MessageAdded(const host::ToolMessage& message) override { Heard.push_back("message " + message.Text); }
  void ProjectsChanged() override { Heard.push_back("projects"); }
  // One line for each call, in order of arrival, so the order of different kinds of events can be
  // compared as well.
  std::vector<std::string> Heard;

private:
  // Drops the folder, so the expected lines do not depend on where the temporary folder lies.
  static std::string Name(const std::string& fileName) { return std::filesystem::path(fileName).filename().string(); }
};

TEST(Ide, TheObserverHearsOfEditorsModulesMessagesAndProjects) {
  TempFolder folder;
  const std::string unit = folder.Write("Alpha.pas", "unit Alpha;\ninterface\nimplementation\nend.\n");
  const std::string project = folder.Write("App.dpr", "program App;\nuses\n  Alpha in 'Alpha.pas';\nbegin\nend.\n");
  Ide ide(pascal::kDottedNames);
  RecordingObserver observer;
  ide.SetObserver(&observer);
  const auto modules = Query<ota::IOTAActionServices>(ota::BorlandIDEServices, 90);
  const auto messages = Query<ota::IOTAMessageServices>(ota::BorlandIDEServices, 90);
  ASSERT_TRUE(modules && messages);
  ASSERT_TRUE(modules->OpenFile(unit));
  ASSERT_TRUE(modules->OpenProject(project, true));
  messages->AddToolMessage(unit, "Replaced", "Rename", 3, 1);
  // Answers with a full path this time, where the earlier rename gave a bare name.
  ide.SetSaveAsPrompt([&](const std::string&) { return folder.Path() + "/Beta.pas"; });
  ASSERT_TRUE(ide.FindModule(unit)->Save(true, false));
  EXPECT_TRUE(ide.Modules().CloseUnit(folder.Path() + "/Beta.pas"));
  EXPECT_FALSE(ide.Modules().CloseUnit(project)) << "a project closes with its group";
  // Opening the unit gives the first line, and opening the project gives just "projects". The
  // rename is followed by a second "projects" because App.dpr names Alpha in its uses clause. The
  // refused closing of the project adds nothing.
  EXPECT_EQ(observer.Heard, (std::vector<std::string>{"shown Alpha.pas", "projects", "message Replaced",
                                                      "renamed Alpha.pas Beta.pas", "projects",
                                                      "closed Beta.pas with source"}));
  // The IDE was given a plain pointer, and observer, declared after ide, is destroyed before it.
  // Detaching keeps the IDE from calling an observer that is gone.
  ide.SetObserver(nullptr);
}

} // namespace
