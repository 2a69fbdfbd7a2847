/*
 * Drives an editor page over a real file with keystrokes, pastes and add-in writers, and compares
 * the page with its buffer. OpenPage writes the file, loads it into a buffer and shows a page on
 * it. Keystrokes go through the page into the buffer, and the buffer's changes come back as shown
 * text, cursor moves, colours and the modified mark. A large text arrives in pieces from the event
 * loop, so tests must process events until the mirror has loaded before they compare everything.
 * The last test repeats this on a sample of Free Pascal sources.
 */
#include "editor/EditorPage.h"
#include "editor/BufferMirror.h"
#include "editor/PascalEditor.h"
#include "editor/PascalHighlighter.h"
#include "host/EditBuffer.h"
#include "rtl/FileText.h"

#include "KeyTyping.h"
#include "TempFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ota::IntfPtr;

// The order of the members matters: the folder gives the file, the buffer loads it and the page
// refers to the buffer. Destruction runs the other way, so the page goes before the buffer it
// uses.
struct OpenPage {
  explicit OpenPage(const std::string& bytes, const char* name = "Unit1.pas")
      : file(folder.Write(name, bytes)), buffer(new host::TEditBuffer(nullptr, file)), page(*buffer.Get()) {
    page.resize(640, 360);
    page.show();
  }
  TempFolder folder;
  std::string file;
  IntfPtr<host::TEditBuffer> buffer;
  ide::TEditorPage page;
};

TEST(EditorPage, TheBuffersViewFollowsTheCursorInTheBuffersColumns) {
  OpenPage open("unit A;\r\n// caf\xC3\xA9 x\r\nend.\r\n");
  QSignalSpy moved(&open.page, &ide::TEditorPage::CursorMoved);
  open.page.GoTo(2, 10); // behind the two bytes of é
  EXPECT_EQ(open.buffer->View()->GetCursorPos(), (host::EditPos{10, 2}));
  // Column 10 has 9 bytes before it, and these are 8 characters because é takes two bytes. The
  // buffer's view counts the bytes, the editor's cursor the characters.
  EXPECT_EQ(open.page.Editor()->textCursor().positionInBlock(), 8);
  QTest::keyClick(open.page.Editor(), Qt::Key_Right);
  EXPECT_EQ(open.buffer->View()->GetCursorPos(), (host::EditPos{11, 2}));
  QTest::keyClick(open.page.Editor(), Qt::Key_Down);
  EXPECT_EQ(open.buffer->View()->GetCursorPos(), (host::EditPos{5, 3})); // the end of "end."
  ASSERT_FALSE(moved.isEmpty());
  // The signal gives the line first and then the column, the reverse of EditPos.
  EXPECT_EQ(moved.last(), (QList<QVariant>{3, 5}));
  // An add-in's edit before the cursor moves it with its text.
  {
    const IntfPtr<ota::IOTAEditWriter> writer = open.buffer->CreateUndoableWriter();
    writer->CopyTo(open.buffer->Document().CharPosToOffset({0, 3}));
    writer->Insert("  ");
  }
  EXPECT_EQ(open.buffer->View()->GetCursorPos(), (host::EditPos{7, 3}));
}

TEST(EditorPage, AKeystrokeOrPasteTheEncodingCannotHoldIsRefusedWithAMessage) {
  OpenPage open("// caf\xE9\r\n");
  QSignalSpy messages(&open.page, &ide::TEditorPage::StatusMessage);
  open.page.GoTo(1, 8);
  // The lone E9 byte is not valid UTF-8, so the file is taken as Windows-1252, which has no place
  // for this character.
  TypeKeys(open.page.Editor(), QString::fromUtf16(u"\u4E2D"));
  QApplication::clipboard()->setText(QString::fromUtf16(u"a\u4E2Db"));
  // One character that does not fit refuses the whole paste: neither the a nor the b goes in.
  open.page.Editor()->paste();
  EXPECT_EQ(messages.count(), 2);
  EXPECT_NE(messages.first().first().toString().indexOf("Windows-1252"), -1);
  EXPECT_EQ(open.buffer->Document().Text(), "// caf\xE9\r\n");
  // A refused edit must leave no undo step behind, or Ctrl+Z would seem to do nothing.
  EXPECT_FALSE(open.buffer->Document().CanUndo());
  // A character that fits still goes in afterwards, as the single byte E8, so a refusal does not
  // block the editor.
  TypeKeys(open.page.Editor(), QString::fromUtf16(u"\u00E8"));
  EXPECT_EQ(open.buffer->Document().Text(), "// caf\xE9\xE8\r\n");
}

// A NUL pasted would make a file that opens in no page again: it is refused with the rest
// of what was pasted, whatever the encoding.
TEST(EditorPage, APasteWithANulCharacterIsRefused) {
  for (const char* bytes : {"// plain\r\n", "// caf\xE9\r\n"}) {
    SCOPED_TRACE(bytes);
    OpenPage open(bytes);
    QSignalSpy messages(&open.page, &ide::TEditorPage::StatusMessage);
    // The length is given because the text would otherwise end at the NUL and only "a" would be
    // pasted.
    QApplication::clipboard()->setText(QString::fromUtf16(u"a\0b", 3));
    open.page.Editor()->paste();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_NE(messages.first().first().toString().indexOf("NUL"), -1);
    EXPECT_EQ(open.buffer->Document().Text(), bytes);
    EXPECT_FALSE(ide::TEditorPage::CannotOpenReason(open.buffer->Document().FileBytes()));
  }
}

TEST(EditorPage, CtrlZUndoesAnAddinsWriterInOneStepAndTheMarkFollows) {
  OpenPage open("unit A;\r\ninterface\r\nuses B;\r\nend.\r\n");
  QSignalSpy modified(&open.page, &ide::TEditorPage::ModifiedChanged);
  {
    // One writer makes two insertions. Its positions count in the text before the edit, so the ",
    // C" does not shift the second place.
    const IntfPtr<ota::IOTAEditWriter> writer = open.buffer->CreateUndoableWriter();
    writer->CopyTo(open.buffer->Document().CharPosToOffset({6, 3}));
    writer->Insert(", C");
    writer->CopyTo(open.buffer->Document().CharPosToOffset({0, 4}));
    writer->Insert("implementation\r\nuses D;\r\n");
  }
  // Four lines and the empty block behind the last break make 5; the two inserted lines make it 7.
  EXPECT_EQ(open.page.Editor()->document()->blockCount(), 7);
  EXPECT_TRUE(open.page.Modified());
  EXPECT_TRUE(open.page.CanUndo());
  QTest::keyClick(open.page.Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(open.buffer->Document().FileBytes(), "unit A;\r\ninterface\r\nuses B;\r\nend.\r\n");
  EXPECT_TRUE(open.page.Mirror().InStep());
  EXPECT_TRUE(open.page.CanRedo());
  QTest::keyClick(open.page.Editor(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(open.page.Editor()->document()->blockCount(), 7);
  // The signal comes only when the state changes: the writer's two insertions sent one.
  EXPECT_EQ(modified.size(), 3); // modified, unmodified, modified
  ASSERT_TRUE(open.buffer->Document().Save());
  // The save went to the document and not through the page, so the page is asked to look at the
  // modified state again.
  open.page.RefreshModified();
  EXPECT_EQ(modified.last(), (QList<QVariant>{false}));
}

// The lines of a large file come between events: a keystroke goes in at once, and
// taking away a selection first shows all, so that it reaches all.
TEST(EditorPage, AKeystrokeWhileLinesAreStillToComeGoesInAndASelectionTakesAll) {
  std::string unit;
  for (int i = 0; i < 12000; ++i)
    unit += "  X" + std::to_string(i) + " := 1;\r\n";
  OpenPage open(unit);
  // The test means something only while lines are still to come; if the first piece ever covers
  // 12000 lines, the text here must grow.
  ASSERT_FALSE(open.page.Mirror().Loaded());
  open.page.GoTo(2, 1);
  TypeKeys(open.page.Editor(), "{");
  EXPECT_FALSE(open.page.Mirror().Loaded());
  EXPECT_EQ(open.buffer->Document().Text().substr(0, 20), "  X0 := 1;\r\n{  X1 :=");
  open.page.Editor()->selectAll();
  QTest::keyClick(open.page.Editor(), Qt::Key_Delete);
  EXPECT_TRUE(open.page.Mirror().InStep());
  // An empty buffer shows that the deletion also reached the lines that had not been shown when
  // everything was selected.
  EXPECT_EQ(open.buffer->Document().Text(), "");
  EXPECT_EQ(open.page.Highlighter().StartStates(), open.page.Highlighter().ScanAllStates());
  // Undoing it brings the whole text back, which comes in pieces again.
  QTest::keyClick(open.page.Editor(), Qt::Key_Z, Qt::ControlModifier);
  // The one byte more is the "{" typed before, which is an undo step of its own and stays.
  EXPECT_EQ(open.buffer->Document().Text().size(), unit.size() + 1);
  while (!open.page.Mirror().Loaded())
    QApplication::processEvents();
  EXPECT_TRUE(open.page.Mirror().InStep());
  EXPECT_EQ(open.page.Highlighter().StartStates(), open.page.Highlighter().ScanAllStates());
}

TEST(EditorPage, FindNextGoesOnFromTheStartAtTheEnd) {
  OpenPage open("Alpha\r\nbeta\r\nalpha\r\n");
  open.page.GoTo(3, 1);
  EXPECT_TRUE(open.page.FindNext("ALPHA", false));
  EXPECT_EQ(open.page.Editor()->textCursor().blockNumber(), 2);
  EXPECT_TRUE(open.page.FindNext("ALPHA", false));
  EXPECT_EQ(open.page.Editor()->textCursor().blockNumber(), 0);
  EXPECT_FALSE(open.page.FindNext("ALPHA", true));
  EXPECT_FALSE(open.page.FindNext("gamma", false));
}

TEST(EditorPage, AFileWithNulBytesIsNoText) {
  EXPECT_EQ(ide::TEditorPage::CannotOpenReason("unit A;\nend.\n"), std::nullopt);
  // The literal is split because the E would otherwise be read as part of the hex escape. The
  // length of 6 keeps the two NULs, at the first of which the string would else end.
  const std::optional<std::string> reason = ide::TEditorPage::CannotOpenReason(std::string("\x7F"
                                                                                           "ELF\0\0",
                                                                                           6));
  ASSERT_TRUE(reason.has_value());
  EXPECT_NE(reason->find("NUL"), std::string::npos);
}

// The page as it paints: line numbers, the margin at its column and the scanner's colours.
// The picture is kept under the build folder.
TEST(EditorPage, PaintsLineNumbersTheMarginAndColours) {
  // The unit holds at least one of each kind of colour counted below: keywords, both forms of
  // comment, a directive, a string and numbers.
  const std::string unit =
      "unit Shapes;\r\n\r\n{$MODE DELPHI}\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes;\r\n\r\n"
      "type\r\n  TShape = class\r\n  private\r\n    FSides: Integer; // how many\r\n  public\r\n"
      "    function Area: Double; virtual; abstract;\r\n  end;\r\n\r\nimplementation\r\n\r\n"
      "(* a square's sides are its width *)\r\nconst\r\n  Name = 'Square';\r\n  Sides = 4;\r\n  Mask = "
      "$FF;\r\n\r\nend.\r\n";
  OpenPage open(unit, "Shapes.pas");
  open.buffer->Options().SetRightMargin(40);
  open.page.resize(720, 560);
  open.page.GoTo(13, 5);
  QApplication::processEvents();
  const QImage image = open.page.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(QDir().mkpath(TOLVANE_SCREENSHOT_DIR));
  const QString file = QString(TOLVANE_SCREENSHOT_DIR) + "/EditorPage.png";
  EXPECT_TRUE(image.save(file)) << file.toStdString();

  // Glyphs are smoothed at their edges: a pixel near the colour counts.
  const auto count = [&](QRgb colour, int fromX, int toX) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = fromX; x < toX; ++x) {
        const QRgb p = image.pixel(x, y);
        // The differences of the three channels are added up and must stay under 40. Against
        // C0C0C0, a pixel of CCCCCC differs by 36 and counts, while D0D0D0 differs by 48 and does
        // not.
        n += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                 std::abs(qBlue(p) - qBlue(colour)) <
             40;
      }
    return n;
  };
  const ide::PascalHighlighter& highlighter = open.page.Highlighter();
  // The colours are asked of the highlighter, so changing one there does not break this test.
  const auto colourOf = [&](ide::PascalHighlighter::Colour kind) {
    return highlighter.Format(kind).foreground().color().rgb();
  };
  for (const auto kind : {ide::PascalHighlighter::Colour::Keyword, ide::PascalHighlighter::Colour::Comment,
                          ide::PascalHighlighter::Colour::Directive, ide::PascalHighlighter::Colour::String,
                          ide::PascalHighlighter::Colour::Number})
    EXPECT_GT(count(colourOf(kind), 0, image.width()), 0) << static_cast<int>(kind);
  // The margin: a line of its own colour from top to bottom at its column.
  const int marginX =
      open.page.Editor()->viewport()->mapTo(&open.page, QPoint(open.page.Editor()->RightMarginX(), 0)).x();
  // Only one column of pixels is looked at, and more than half the height is enough, as the editor
  // need not fill the page. The position was mapped from the viewport to the page because the
  // picture is of the whole page.
  EXPECT_GT(count(qRgb(0xC0, 0xC0, 0xC0), marginX, marginX + 1), image.height() / 2);
  EXPECT_GT(open.page.Editor()->LineNumberAreaWidth(), 0);
}

// Units that we did not write: each opens, takes keystrokes and gives its bytes back
// exactly once they are undone.
TEST(EditorPage, FreePascalSourcesComeBackByteForByteAfterTypingAndUndo) {
  const std::filesystem::path root(TOLVANE_FPC_SOURCES);
  if (!std::filesystem::is_directory(root))
    GTEST_SKIP() << "no Free Pascal sources at " << root;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".pas" || ext == ".pp" || ext == ".inc") && entry.file_size() < 400'000)
      files.push_back(entry.path());
  }
  // A directory is listed in no fixed order; sorting makes each run over the same files take the
  // same sample.
  std::sort(files.begin(), files.end());
  // Must stop the test here: with fewer than 300 files the step below would be 0 and the loop
  // would never end.
  ASSERT_GT(files.size(), 300u);
  // Spreads the sample over the whole list: 1000 files give a step of 3 and so 334 files.
  const std::size_t every = files.size() / 300;
  int opened = 0;
  for (std::size_t i = 0; i < files.size(); i += every) {
    const std::string bytes = rtl::ReadFileBytes(files[i].string());
    if (ide::TEditorPage::CannotOpenReason(bytes))
      continue;
    SCOPED_TRACE(files[i].string());
    IntfPtr<host::TEditBuffer> buffer(new host::TEditBuffer(nullptr, files[i].string()));
    ide::TEditorPage page(*buffer.Get());
    page.resize(500, 300);
    page.show();
    const int lines = buffer->Document().LineCount();
    page.GoTo(lines / 2 + 1, 3);
    page.Editor()->viewport()->repaint(); // the lines shown get their colours
    // The "{" opens a comment in the middle of the unit, so the states of the lines below it
    // change up to the next closing brace.
    QTest::keyClicks(page.Editor(), "x{y");
    QTest::keyClick(page.Editor(), Qt::Key_Return);
    page.GoTo(1, 1);
    // A second edit far from the first, so that undoing has to restore two separate places.
    QTest::keyClick(page.Editor(), Qt::Key_Delete);
    // InStep is false while lines are still to come, so the comparison has to wait for them.
    while (!page.Mirror().Loaded()) // the lines of a large unit come between events
      QApplication::processEvents();
    ASSERT_TRUE(page.Mirror().InStep());
    ASSERT_EQ(page.Highlighter().StartStates(), page.Highlighter().ScanAllStates());
    while (page.CanUndo())
      page.Undo();
    // FileBytes gives the text with the file's own breaks, so this also catches a break that came
    // back as the wrong kind.
    ASSERT_EQ(buffer->Document().FileBytes(), bytes);
    ASSERT_FALSE(page.Modified());
    ASSERT_TRUE(page.Mirror().InStep());
    ++opened;
  }
  // At least 300 files are sampled, so this allows some to be skipped as no text but fails if many
  // are.
  EXPECT_GT(opened, 250);
}

} // namespace
