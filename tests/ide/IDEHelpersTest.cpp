/*
 * Checks the add-in's helpers for editors, modules, projects and messages against a host IDE
 * living in the test's own process. The helpers are given no IDE and have to find the one alive at
 * the time, so the scope of the host::Ide object decides what they see. Tests that need files
 * write them to a TempFolder declared before the IDE, which therefore outlives it. Results are
 * then compared with the host's own state, such as its top buffer, module count and messages.
 */
#include "TempFolder.h"
#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"

#include "host/Ide.h"
#include "ota/InterfacedObject.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantor {
namespace {

using namespace ota;

// There is no line break after the final "end.", so a reader that adds one fails the exact
// comparisons.
const std::string kUnitText = "unit X;\r\ninterface\r\nimplementation\r\nend.";

// A reader that passes through to the buffer's own and counts the reads.
class CountingReader : public TInterfacedObject<IOTAEditReader> {
public:
  explicit CountingReader(IntfPtr<IOTAEditReader> inner) : FInner(std::move(inner)) {}
  int32_t GetText(int32_t offset, char* buffer, int32_t count) override {
    // Records what the inner reader returned, not what was asked for, so short and empty reads
    // show up in the list.
    Reads.push_back(FInner->GetText(offset, buffer, count));
    return Reads.back();
  }
  std::vector<int32_t> Reads;

private:
  IntfPtr<IOTAEditReader> FInner;
};

TEST(ReadEditorText, ReadsInBlocksUntilAShortRead) {
  struct Row {
    std::size_t size;
    std::vector<int32_t> reads;
  };
  // A block is 4096 bytes and a read that fills it cannot be known to be the last. So 4096 bytes
  // take a second read that returns 0, while 10000 bytes end at the third read, with 10000 - 2 *
  // 4096 = 1808.
  const Row rows[] = {{0, {0}}, {4096, {4096, 0}}, {4097, {4096, 1}}, {10000, {4096, 4096, 1808}}};
  for (const Row& row : rows) {
    TempFolder dir;
    std::string bytes(row.size, 'x');
    // Every seventh byte gets a letter that depends on its position. As 4096 is no multiple of 7,
    // a block repeated or put in the wrong place does not match.
    for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>('a' + i % 26);
    host::Ide ide(kDialect);
    ide.OpenFile(dir.Write("Big.pas", bytes));
    IntfPtr<IOTASourceEditor> editor = GetCurrentSourceEditor();
    ASSERT_TRUE(editor);
    IntfPtr<CountingReader> reader(new CountingReader(editor->CreateReader()));
    // Text already in the string must be replaced, not appended to; the row of size 0 expects it
    // to end up empty.
    std::string text = "left over";
    ReadEditorText(reader.Get(), text);
    EXPECT_EQ(text, bytes) << row.size;
    EXPECT_EQ(reader->Reads, row.reads) << row.size;
  }
}

// The host's reader lends the buffer's own text, which follows the edits; a reader that
// does not is read into the copy, which keeps the text as it was.
TEST(EditorText, IsTheBuffersOwnWhereTheReaderLendsItElseACopy) {
  TempFolder dir;
  host::Ide ide(kDialect);
  ide.OpenFile(dir.Write("Unit1.pas", kUnitText));
  IntfPtr<IOTASourceEditor> editor = GetCurrentSourceEditor();
  ASSERT_TRUE(editor);
  IntfPtr<IOTAEditReader> reader = editor->CreateReader();
  std::string copy = "untouched";
  const std::string& lent = EditorText(reader.Get(), copy);
  IntfPtr<CountingReader> counting(new CountingReader(editor->CreateReader()));
  std::string read;
  const std::string& copied = EditorText(counting.Get(), read);
  // Comparing addresses shows that the caller's own string came back, filled, whereas the lending
  // reader left its string alone.
  EXPECT_EQ(&copied, &read);
  EXPECT_EQ(copy, "untouched");
  EXPECT_EQ(lent, kUnitText);
  EXPECT_EQ(copied, kUnitText);
  {
    // The block releases the writer before the texts are compared. The reference taken earlier
    // then shows the insertion, while the copy still holds the old text.
    IntfPtr<IOTAEditWriter> writer = editor->CreateUndoableWriter();
    writer->Insert("{ first }");
  }
  EXPECT_EQ(lent, "{ first }" + kUnitText);
  EXPECT_EQ(copied, kUnitText);
}

TEST(GetCurrentEditor, IsTheTopBufferOnlyWhileAModuleIsCurrent) {
  TempFolder dir;
  host::Ide ide(kDialect);
  EXPECT_FALSE(GetCurrentEditor());
  const std::string unit = dir.Write("Unit1.pas", kUnitText);
  ide.OpenFile(unit);
  IntfPtr<IOTAEditor> editor = GetCurrentEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->GetFileName(), unit);
  EXPECT_TRUE(GetCurrentSourceEditor());

  // Clears the current module but closes nothing, so an empty result cannot come from a lack of
  // buffers.
  ide.SetCurrentModule({});
  EXPECT_FALSE(GetCurrentEditor()) << "buffers exist, but no module is current";
}

TEST(GetCurrentEditor, WithoutATopBufferTheOlderIdeAsksForTheCurrentFile) {
  TempFolder dir;
  host::Ide ide(kDialect);
  const std::string unit = dir.Write("Unit1.pas", kUnitText);
  ide.OpenFile(unit);
  ide.SetTopBuffer({});
  // With no top buffer, the file name is the only lead left. It is given in capitals, so finding
  // Unit1.pas takes a match that ignores case, and the editor must still report the name it was
  // opened under.
  ide.SetCurrentFileName(std::filesystem::path(unit).parent_path().string() + "/UNIT1.PAS");
  IntfPtr<IOTAEditor> editor = GetCurrentEditor();
  // The expected result depends on the build under test: only one with the tool services fallback
  // finds the editor here.
  if (kBuild.toolServicesFallback) {
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetFileName(), unit);
  } else {
    EXPECT_FALSE(editor);
  }
}

TEST(OpenAndShowFile, ShowsAnOpenFileWithoutOpeningItAgain) {
  TempFolder dir;
  host::Ide ide(kDialect);
  const std::string first = dir.Write("First.pas", kUnitText), second = dir.Write("Second.pas", kUnitText);
  ide.OpenFile(first);
  ide.OpenFile(second);
  // Taken after both files are open, so an unchanged count afterwards rules out a second module
  // for the first file.
  const int32_t modules = ide.ModuleCount();
  OpenAndShowFile(first);
  EXPECT_EQ(ide.ModuleCount(), modules);
  ASSERT_TRUE(ide.TopBuffer());
  EXPECT_EQ(ide.TopBuffer()->GetFileName(), first);
}

TEST(OpenAndShowFile, OpensAndShowsAFileThatIsNotOpen) {
  TempFolder dir;
  host::Ide ide(kDialect);
  const std::string unit = dir.Write("Fresh.pas", kUnitText);
  OpenAndShowFile(unit);
  ASSERT_TRUE(ide.TopBuffer());
  EXPECT_EQ(ide.TopBuffer()->GetFileName(), unit);
}

// The failure has to stay quiet: no module, no top buffer, no message, and no exception, which
// would fail the test by escaping.
TEST(OpenAndShowFile, AFileTheIdeCannotOpenChangesNothing) {
  host::Ide ide(kDialect);
  OpenAndShowFile("/nonexistent/Missing.pas");
  EXPECT_EQ(ide.ModuleCount(), 0);
  EXPECT_FALSE(ide.TopBuffer());
  EXPECT_TRUE(ide.Messages().empty());
}

TEST(GetModuleFileNames, AppendsSourceThenForm) {
  TempFolder dir;
  host::Ide ide(kDialect);
  const std::string unit = dir.Write("Main.pas", kUnitText);
  const std::string form = dir.Write("Main.dfm", "object FormMain: TFormMain\r\nend\r\n");
  // Only Main.pas is opened, yet the expected names include Main.dfm, which shares its folder and
  // base name.
  IntfPtr<IOTAModule> module = ide.OpenFile(unit);
  rtl::TStringList names;
  // An entry made beforehand shows that the list is added to, not cleared, so the source lands at
  // index 1 and the form at 2.
  names.Add("kept");
  GetModuleFileNames(module.Get(), names);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names[0], "kept");
  EXPECT_EQ(names[1], unit);
  EXPECT_EQ(names[2], form);
}

TEST(FindProjectGroup, NoneWithOnlyUnitsOpen) {
  TempFolder dir;
  host::Ide ide(kDialect);
  ide.OpenFile(dir.Write("A.pas", kUnitText));
  // Both the return value and the out argument are checked, as a caller may test either one.
  IntfPtr<IOTAProjectGroup> group(nullptr);
  EXPECT_FALSE(FindProjectGroup(group));
  EXPECT_FALSE(group);
  IntfPtr<IOTAProject> project;
  EXPECT_FALSE(FindActiveProject(project));
}

TEST(FindActiveProject, IsTheGroupsActiveProject) {
  TempFolder dir;
  host::Ide ide(kDialect);
  dir.Write("A.pas", kUnitText);
  const std::string dpr = dir.Write("App.dpr", "program App;\r\nuses\r\n  A in 'A.pas';\r\nbegin\r\nend.\r\n");
  // No group file is written; opening the project source alone must give both an active project
  // and a group.
  ide.OpenFile(dpr);
  IntfPtr<IOTAProject> project;
  ASSERT_TRUE(FindActiveProject(project));
  EXPECT_EQ(project->GetFileName(), dpr);
  IntfPtr<IOTAProjectGroup> group;
  EXPECT_TRUE(FindProjectGroup(group));
}

TEST(GetModuleSourceEditor, FindsTheSourceAndRequiresAModule) {
  TempFolder dir;
  host::Ide ide(kDialect);
  IntfPtr<IOTAModule> module = ide.OpenFile(dir.Write("A.pas", kUnitText));
  IntfPtr<IOTASourceEditor> editor;
  // This call fills the editor, so finding it empty at the end proves that the failing call
  // cleared it before raising.
  ASSERT_TRUE(GetModuleSourceEditor(module.Get(), editor));
  EXPECT_EQ(editor->GetFileName(), module->GetFileName());
  // Caught by hand because the message is examined too: rfind from position 0 tests only its
  // start, which leaves the line number free to change.
  try {
    GetModuleSourceEditor(nullptr, editor);
    FAIL() << "no assertion failure";
  } catch (const rtl::EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("Assertion failure (uIDEHelpers, line ", 0), 0u) << e.Message();
  }
  EXPECT_FALSE(editor) << "the out argument is cleared first";
}

TEST(AddMessageToView, WritesTheLineOrNothingWithoutServices) {
  {
    host::Ide ide(kDialect);
    AddMessageToView("/p/A.pas", "Corrected", "Rename", 3, 7);
    ASSERT_EQ(ide.Messages().size(), 1u);
    EXPECT_EQ(ide.Messages()[0].FileName, "/p/A.pas");
    EXPECT_EQ(ide.Messages()[0].Text, "Corrected");
    EXPECT_EQ(ide.Messages()[0].Prefix, "Rename");
    EXPECT_EQ(ide.Messages()[0].Line, 3);
    EXPECT_EQ(ide.Messages()[0].Column, 7);
  }
  // The IDE went with the block above, and its services with it. This check makes sure the next
  // call really runs without any.
  ASSERT_FALSE(BorlandIDEServices);
  EXPECT_NO_THROW(AddMessageToView("/p/A.pas", "Corrected", "Rename", 3, 7));
}

TEST(IDEService, AServiceTheIdeDoesNotOfferRaisesTheCastError) {
  host::IdeOptions options;
  // The services exist here but lack this one, which raises an error, unlike having no services at
  // all, where AddMessageToView silently does nothing.
  options.MessageServices = false;
  host::Ide ide(kDialect, options);
  EXPECT_THROW(IDEService<IOTAMessageServices>(), rtl::EIntfCastError);
  EXPECT_THROW(AddMessageToView("f", "t", "p", 1, 1), rtl::EIntfCastError);
}

} // namespace
} // namespace vantor
