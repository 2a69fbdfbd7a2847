// One contract for the headless edit buffer and for the window's editor page showing one:
// each is driven by its own means (the headless one by writers, the page by keystrokes),
// and each gives the same text to a reader, the same undo steps, the same modified state
// and the same bytes on disk. The page also shows the buffer's text after every step, and
// its colours' line states are those a fresh scan gives.
#include "editor/BufferMirror.h"
#include "editor/EditorPage.h"
#include "editor/PascalEditor.h"
#include "editor/PascalHighlighter.h"
#include "editor/TextCodec.h"
#include "host/EditBuffer.h"
#include "host/UndoableWriter.h"
#include "rtl/FileText.h"

#include "KeyTyping.h"
#include "TempFolder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ota::IntfPtr;

// The text an add-in reads, a block at a time.
std::string ReaderText(host::TEditBuffer& buffer) {
  // The text so far gives the next read position. Reading in sevens lets a block end inside a CR
  // LF pair or a UTF-8 sequence, and n starts at 1 so that the first read happens. "unit A;\r\n"
  // comes as 7 bytes, then 2, then 0, which ends the loop.
  const IntfPtr<ota::IOTAEditReader> reader = buffer.CreateReader();
  std::string text;
  char block[7];
  for (std::int32_t n = 1; n > 0;) {
    n = reader->GetText(static_cast<std::int32_t>(text.size()), block, sizeof block);
    text.append(block, static_cast<std::size_t>(n));
  }
  return text;
}

// An add-in's edit: one writer that replaces count bytes at the place.
void AddinReplace(host::TEditBuffer& buffer, int line, int column, int count, const std::string& text) {
  // Columns count from 1 and the document's character index from 0, while lines count from 1 in
  // both. Column 6 of "uses A, B;" is index 5, the A, which a count of 1 replaces.
  const std::int32_t at = buffer.Document().CharPosToOffset({column - 1, line});
  // The edit is complete once the writer is released at the end of the function, so a caller may
  // read the text right after.
  const IntfPtr<ota::IOTAEditWriter> writer = buffer.CreateUndoableWriter();
  writer->CopyTo(at);
  writer->DeleteTo(at + count);
  writer->Insert(text.c_str());
}

// The headless buffer, as an editor without a window would drive it: each action one writer,
// typed text in the file's encoding.
class HeadlessDriver {
public:
  explicit HeadlessDriver(const std::string& file)
      : FBuffer(new host::TEditBuffer(nullptr, file)), FCodec(ide::TextCodec::EncodingOf(FBuffer->Document().Text())) {
    FBuffer->OpenView();
  }
  host::TEditBuffer& Buffer() { return *FBuffer.Get(); }

  // The result of Encode is used unchecked, so a scenario may type only characters that the file's
  // encoding holds. In a Windows-1252 file a typed ü and € go in as the bytes FC 80.
  void Type(int line, int column, const QString& text) { Replace(line, column, 0, *FCodec.Encode(text)); }
  // The buffer holds CR LF for a break even where the file has LF. Which break reaches the disk is
  // decided in the document, and the scenarios check it in their saved bytes.
  void Enter(int line, int column) { Replace(line, column, 0, "\r\n"); }
  // Each Backspace takes the character before (of ASCII here) or the line break.
  void Backspace(int line, int column, int count) {
    // The place to delete from is found by walking back over the text, and one writer then takes
    // the whole span. So any count is one undo step, just as a run of Backspace keys in the page
    // has to be.
    const std::string& text = FBuffer->Document().Text();
    const std::int32_t end = FBuffer->Document().CharPosToOffset({column - 1, line});
    std::int32_t at = end;
    // A CR LF pair counts as one character. In "a\r\nb\r\nc" with the end at 3, one Backspace
    // moves to 1, and deleting from 1 to 3 gives "ab\r\nc". The walk stops at the start of the
    // text.
    for (int i = 0; i < count && at > 0; ++i)
      at -= at >= 2 && text.compare(static_cast<std::size_t>(at) - 2, 2, "\r\n") == 0 ? 2 : 1;
    const auto writer = FBuffer->Document().CreateUndoableWriter();
    writer->CopyTo(at);
    writer->DeleteTo(end);
  }
  void Undo() { FBuffer->Document().Undo(); }
  void Redo() { FBuffer->Document().Redo(); }
  // The typed test calls this on both drivers; without a window there is nothing to compare.
  void CheckShown() {}

private:
  // Both callers pass a count of 0, so DeleteTo stays where it is and the text is only inserted.
  void Replace(int line, int column, int count, const std::string& text) {
    const std::int32_t at = FBuffer->Document().CharPosToOffset({column - 1, line});
    const auto writer = FBuffer->Document().CreateUndoableWriter();
    writer->CopyTo(at);
    writer->DeleteTo(at + count);
    writer->Insert(text);
  }
  // Declared before the codec, whose initializer reads the loaded text from this buffer to find
  // the encoding.
  IntfPtr<host::TEditBuffer> FBuffer;
  ide::TextCodec FCodec;
};

// The page, driven by keystrokes to its editor.
class PageDriver {
public:
  explicit PageDriver(const std::string& file) : FBuffer(new host::TEditBuffer(nullptr, file)), FPage(*FBuffer.Get()) {
    FPage.resize(600, 300);
    FPage.show();
  }
  host::TEditBuffer& Buffer() { return *FBuffer.Get(); }

  void Type(int line, int column, const QString& text) {
    // The cursor is placed once per action and not between keys, because a jump would start
    // another undo step and the scenarios expect one step for the whole run.
    FPage.GoTo(line, column);
    TypeKeys(FPage.Editor(), text);
  }
  void Enter(int line, int column) {
    FPage.GoTo(line, column);
    QTest::keyClick(FPage.Editor(), Qt::Key_Return);
  }
  void Backspace(int line, int column, int count) {
    FPage.GoTo(line, column);
    for (int i = 0; i < count; ++i)
      QTest::keyClick(FPage.Editor(), Qt::Key_Backspace);
  }
  // Undo and redo go through the editor's own shortcuts, so its key handling is tested along with
  // the buffer's undo list.
  void Undo() { QTest::keyClick(FPage.Editor(), Qt::Key_Z, Qt::ControlModifier); }
  void Redo() { QTest::keyClick(FPage.Editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
  void CheckShown() {
    EXPECT_TRUE(FPage.Mirror().InStep()) << FPage.Editor()->toPlainText().toStdString();
    EXPECT_EQ(FPage.Highlighter().StartStates(), FPage.Highlighter().ScanAllStates());
  }

private:
  // Declared before the page, which holds on to this buffer by reference, so that the page is
  // destroyed first.
  IntfPtr<host::TEditBuffer> FBuffer;
  ide::TEditorPage FPage;
};

// Addin and Save act on the buffer directly for both drivers; the others go through the driver.
enum class Act { Type, Enter, Backspace, Addin, Undo, Redo, Save };

// Undo, Redo and Save use no place, so their rows give 0 for line and column.
struct Step {
  Act What;
  int Line = 1;
  // Bytes are counted, not characters: in UTF-8 "// café" takes 8 bytes, so typing behind it is at
  // column 9.
  int Column = 1;        // the buffer's, counted from 1
  std::string Text;      // typed (as UTF-8) or written by the add-in (as bytes)
  int Count = 0;         // bytes the add-in replaces, characters Backspace takes
  // Breaks are CR LF here, also for a file with LF breaks.
  std::string Expected;  // the reader's text after the step
  std::size_t Steps = 0; // the undo steps there are then
  bool Modified = true;
};

struct Scenario {
  const char* Name;
  std::string File;
  std::vector<Step> Steps;
  // Compared after the last step in every scenario. Where no step saves, it equals File, since
  // edits alone must not touch the disk.
  std::string Saved; // the file's bytes at the end
};

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"TypingIntoALfFileSavesLfBreaks",
       "unit A;\ninterface\nimplementation\nend.\n",
       {{Act::Type, 2, 10, " uses B;", 0, "unit A;\r\ninterface uses B;\r\nimplementation\r\nend.\r\n", 1},
        {Act::Save, 0, 0, "", 0, "unit A;\r\ninterface uses B;\r\nimplementation\r\nend.\r\n", 1, false}},
       "unit A;\ninterface uses B;\nimplementation\nend.\n"},
      {"EnterGivesTheFilesOwnBreak",
       "a\nb\r\nc\n",
       {{Act::Enter, 1, 2, "", 0, "a\r\n\r\nb\r\nc\r\n", 1},
        {Act::Type, 2, 1, "x", 0, "a\r\nx\r\nb\r\nc\r\n", 2},
        {Act::Save, 0, 0, "", 0, "a\r\nx\r\nb\r\nc\r\n", 2, false}},
       "a\nx\nb\r\nc\n"},
      {"BackspaceJoinsLinesAndUndoRestoresTheirBreak",
       "a\r\nb\nc",
       {{Act::Backspace, 2, 1, "", 1, "ab\r\nc", 1},
        {Act::Backspace, 2, 1, "", 1, "abc", 2},
        {Act::Undo, 0, 0, "", 0, "ab\r\nc", 1},
        {Act::Save, 0, 0, "", 0, "ab\r\nc", 1, false}},
       "ab\nc"},
      {"UndoingAllLeavesTheFileUnmodified",
       "// caf\xE9\r\nbegin\r\nend.\r\n",
       {{Act::Type, 2, 6, " x", 0, "// caf\xE9\r\nbegin x\r\nend.\r\n", 1},
        {Act::Backspace, 2, 8, "", 2, "// caf\xE9\r\nbegin\r\nend.\r\n", 2},
        {Act::Undo, 0, 0, "", 0, "// caf\xE9\r\nbegin x\r\nend.\r\n", 1},
        {Act::Undo, 0, 0, "", 0, "// caf\xE9\r\nbegin\r\nend.\r\n", 0, false},
        {Act::Redo, 0, 0, "", 0, "// caf\xE9\r\nbegin x\r\nend.\r\n", 1},
        {Act::Undo, 0, 0, "", 0, "// caf\xE9\r\nbegin\r\nend.\r\n", 0, false}},
       "// caf\xE9\r\nbegin\r\nend.\r\n"},
      {"AnAddinsWriterIsOneStepBetweenKeystrokes",
       "uses A;\r\n",
       {{Act::Type, 1, 7, ", B", 0, "uses A, B;\r\n", 1},
        {Act::Addin, 1, 1, "program P;\r\n", 0, "program P;\r\nuses A, B;\r\n", 2},
        {Act::Type, 2, 10, ", C", 0, "program P;\r\nuses A, B, C;\r\n", 3},
        {Act::Undo, 0, 0, "", 0, "program P;\r\nuses A, B;\r\n", 2},
        {Act::Undo, 0, 0, "", 0, "uses A, B;\r\n", 1},
        {Act::Addin, 1, 6, "Z", 1, "uses Z, B;\r\n", 2},
        {Act::Save, 0, 0, "", 0, "uses Z, B;\r\n", 2, false}},
       "uses Z, B;\r\n"},
      {"Windows1252CharactersTypedAreItsBytes",
       "// caf\xE9\r\n\r\n",
       {{Act::Type, 2, 1, "\xC3\xBC\xE2\x82\xAC", 0, "// caf\xE9\r\n\xFC\x80\r\n", 1},
        {Act::Save, 0, 0, "", 0, "// caf\xE9\r\n\xFC\x80\r\n", 1, false}},
       "// caf\xE9\r\n\xFC\x80\r\n"},
      {"Utf8CharactersTypedAreItsBytes",
       "// caf\xC3\xA9\n\n",
       {{Act::Type, 2, 1, "\xC3\xB1\xE2\x82\xAC", 0, "// caf\xC3\xA9\r\n\xC3\xB1\xE2\x82\xAC\r\n", 1},
        {Act::Type, 1, 9, "!", 0, "// caf\xC3\xA9!\r\n\xC3\xB1\xE2\x82\xAC\r\n", 2},
        {Act::Save, 0, 0, "", 0, "// caf\xC3\xA9!\r\n\xC3\xB1\xE2\x82\xAC\r\n", 2, false}},
       "// caf\xC3\xA9!\n\xC3\xB1\xE2\x82\xAC\n"},
      {"ACommentOpenedAndClosedAgain",
       "begin\r\n  x := 1;\r\nend.\r\n",
       {{Act::Type, 1, 6, " {", 0, "begin {\r\n  x := 1;\r\nend.\r\n", 1},
        {Act::Type, 2, 10, "}", 0, "begin {\r\n  x := 1;}\r\nend.\r\n", 2},
        {Act::Undo, 0, 0, "", 0, "begin {\r\n  x := 1;\r\nend.\r\n", 1},
        {Act::Undo, 0, 0, "", 0, "begin\r\n  x := 1;\r\nend.\r\n", 0, false}},
       "begin\r\n  x := 1;\r\nend.\r\n"},
  };
  return scenarios;
}

template <class Driver> class EditorContract : public testing::Test {};

using Drivers = testing::Types<HeadlessDriver, PageDriver>;
class DriverNames {
public:
  // Puts "Headless" or "Page" into the test's name in place of a bare index, so a failure tells
  // which driver broke the contract.
  template <class T> static std::string GetName(int) { return std::is_same_v<T, HeadlessDriver> ? "Headless" : "Page"; }
};
TYPED_TEST_SUITE(EditorContract, Drivers, DriverNames);

// Both drivers run the same scenarios from a fresh file each, and everything is compared after
// each step, so a failure names the first step that went wrong.
TYPED_TEST(EditorContract, EachStepGivesTheTextTheStepsAndTheBytesOfTheContract) {
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.Name);
    TempFolder folder;
    const std::string file = folder.Write("Unit1.pas", scenario.File);
    TypeParam driver(file);
    host::TEditBuffer& buffer = driver.Buffer();
    // Checked before any step, so that a fault in reading by blocks is not taken for one in
    // editing.
    EXPECT_EQ(ReaderText(buffer), buffer.Document().Text());
    driver.CheckShown();
    int index = 0;
    for (const Step& step : scenario.Steps) {
      SCOPED_TRACE("step " + std::to_string(++index));
      switch (step.What) {
      case Act::Type:
        driver.Type(step.Line, step.Column, QString::fromStdString(step.Text));
        break;
      case Act::Enter:
        driver.Enter(step.Line, step.Column);
        break;
      case Act::Backspace:
        driver.Backspace(step.Line, step.Column, step.Count);
        break;
      case Act::Addin:
        // The page has no part in this edit and must follow it from the buffer's notice;
        // CheckShown below tells whether it did.
        AddinReplace(buffer, step.Line, step.Column, step.Count, step.Text);
        break;
      case Act::Undo:
        driver.Undo();
        break;
      case Act::Redo:
        driver.Redo();
        break;
      case Act::Save:
        buffer.Document().Save();
        break;
      }
      EXPECT_EQ(ReaderText(buffer), step.Expected);
      // Saving keeps the undo steps: the count stays as it was while Modified turns false.
      EXPECT_EQ(buffer.Document().UndoCount(), step.Steps);
      EXPECT_EQ(buffer.Document().Modified(), step.Modified);
      driver.CheckShown();
    }
    EXPECT_EQ(rtl::ReadFileBytes(file), scenario.Saved);
  }
}

} // namespace
