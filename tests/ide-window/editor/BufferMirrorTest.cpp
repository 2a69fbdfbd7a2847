#include "editor/BufferMirror.h"
#include "host/TextDocument.h"
#include "host/UndoableWriter.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Mirrored {
  explicit Mirrored(const std::string& bytes) {
    document.LoadFromBytes(bytes);
    mirror = std::make_unique<ide::BufferMirror>(document, &shown);
  }
  host::TextDocument document;
  QTextDocument shown;
  std::unique_ptr<ide::BufferMirror> mirror;
};

struct RandomCase {
  const char* Name;
  std::vector<std::string> BufferPieces;   // what writers insert, and the file is made of
  std::vector<std::u16string> TypedPieces; // what the user's edits insert
};

class MirrorUnderRandomEdits : public testing::TestWithParam<RandomCase> {};

// Writers and the user's edits in turn, with undo and redo between, at random places: cuts
// through CR LF pairs and UTF-8 sequences included. After each, the shown text is the
// buffer's; undoing all gives the file's bytes back.
TEST_P(MirrorUnderRandomEdits, ShowsTheBuffersTextAfterEveryStep) {
  const RandomCase& param = GetParam();
  std::mt19937 random(11);
  const auto pick = [&](const auto& list) { return list[random() % list.size()]; };
  std::string file;
  for (int i = 0; i < 200; ++i)
    file += pick(param.BufferPieces);
  Mirrored m(file);
  ASSERT_TRUE(m.mirror->InStep());
  for (int step = 0; step < 600; ++step) {
    const int what = static_cast<int>(random() % 10);
    if (what < 4) {
      const auto at = static_cast<std::int32_t>(random() % (m.document.Length() + 1));
      const auto writer = m.document.CreateUndoableWriter();
      writer->CopyTo(at);
      writer->DeleteTo(at + static_cast<std::int32_t>(random() % 4));
      writer->Insert(pick(param.BufferPieces));
    } else if (what < 8) {
      QTextCursor cursor(&m.shown);
      const int size = m.shown.characterCount() - 1;
      const int at = static_cast<int>(random() % (size + 1));
      cursor.setPosition(at);
      cursor.setPosition(std::min(size, at + static_cast<int>(random() % 3)), QTextCursor::KeepAnchor);
      if (what == 7)
        cursor.removeSelectedText();
      else
        cursor.insertText(QString::fromStdU16String(pick(param.TypedPieces)));
    } else if (what == 8) {
      m.document.Undo();
    } else {
      m.document.Redo();
    }
    QCoreApplication::processEvents(); // a refused edit shows the buffer again from the queue
    if (!m.mirror->InStep()) {
      std::string diff;
      const QStringList lines = m.mirror->Codec().DecodeText(m.document.Text()).split(u'\n');
      diff += "blocks " + std::to_string(m.shown.blockCount()) + " lines " + std::to_string(lines.size()) + "\n";
      for (int i = 0; i < std::min<int>(m.shown.blockCount(), lines.size()); ++i) {
        const QString shown = m.shown.findBlockByNumber(i).text();
        if (shown == lines[i])
          continue;
        diff += "line " + std::to_string(i) + "\n shown  " + shown.toUtf8().toHex(' ').toStdString() + "\n buffer " +
                lines[i].toUtf8().toHex(' ').toStdString() + "\n";
        break;
      }
      FAIL() << "after step " << step << " (" << what << ")\n" << diff;
    }
  }
  while (m.document.Undo()) {
  }
  EXPECT_EQ(m.document.FileBytes(), file);
  EXPECT_TRUE(m.mirror->InStep());
}

INSTANTIATE_TEST_SUITE_P(BufferMirror, MirrorUnderRandomEdits,
                         testing::Values(RandomCase{"Utf8",
                                                    {"a", "b ", "\r\n", "\r", "\n", "\xC3\xA9", "\xE2\x82\xAC",
                                                     "\xF0\x9F\x98\x80", "\xE2\x80\xA8"},
                                                    {u"x", u"\n", u"\u00E9", u"\U0001F600", u"ab\ncd", u"\u4E2D"}},
                                         RandomCase{
                                             "Windows1252",
                                             {"a", "b ", "\r\n", "\r", "\n", "\xE9", "\x80", "\x81", "\xFF"},
                                             {u"x", u"\n", u"\u00E9", u"\u20AC", u"ab\ncd", u"\u4E2D", u"\U0001F600"}}),
                         [](const testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.Name); });

TEST(BufferMirror, AnEditTheEncodingCannotHoldIsRefusedAndTheBufferShownAgain) {
  Mirrored m("caf\xE9\r\nend.\r\n");
  QSignalSpy refused(m.mirror.get(), &ide::BufferMirror::EditRefused);
  QTextCursor cursor(m.shown.findBlockByNumber(1));
  cursor.insertText(QString::fromUtf16(u"\u4E2D"));
  QCoreApplication::processEvents();
  EXPECT_EQ(refused.count(), 1);
  EXPECT_EQ(m.document.Text(), "caf\xE9\r\nend.\r\n");
  EXPECT_FALSE(m.document.CanUndo());
  EXPECT_TRUE(m.mirror->InStep());
}

TEST(BufferMirror, KeystrokesInARunAreOneStepAndAJumpStartsAnother) {
  Mirrored m("begin\r\nend.\r\n");
  QTextCursor cursor(m.shown.findBlockByNumber(1));
  for (const char16_t c : std::u16string(u"abc"))
    cursor.insertText(QString(QChar(c)));
  EXPECT_EQ(m.document.UndoCount(), 1u);
  cursor.deletePreviousChar();
  cursor.deletePreviousChar();
  EXPECT_EQ(m.document.UndoCount(), 2u);
  cursor.setPosition(0);
  cursor.insertText("x");
  EXPECT_EQ(m.document.UndoCount(), 3u);
  EXPECT_EQ(m.document.Text(), "xbegin\r\naend.\r\n");
  m.document.Undo();
  m.document.Undo();
  EXPECT_EQ(m.document.Text(), "begin\r\nabcend.\r\n");
  m.document.Undo();
  EXPECT_EQ(m.document.Text(), "begin\r\nend.\r\n");
  EXPECT_TRUE(m.mirror->InStep());
}

TEST(BufferMirror, AReloadShowsTheNewText) {
  Mirrored m("unit A;\r\nend.\r\n");
  QSignalSpy changed(m.mirror.get(), &ide::BufferMirror::LinesChanged);
  m.document.LoadFromBytes("unit B;\n\ninterface\nend.\n");
  EXPECT_TRUE(m.mirror->InStep());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first(), (QList<QVariant>{0, 4, 2}));
}

// A file that another program rewrote in another encoding shows in the new one once
// reloaded, and what the user types then goes into the file in its bytes.
TEST(BufferMirror, AReloadInAnotherEncodingShowsAndTakesTypingInIt) {
  struct Case {
    const char* name;
    const char* before;
    const char* reloaded;
    const char* typed; // the file's bytes with a u-umlaut typed before its text
  };
  const Case cases[] = {{"Utf8ToWindows1252", "caf\xC3\xA9\r\n", "caf\xE9\r\n", "\xFC" "caf\xE9\r\n"},
                        {"Windows1252ToUtf8", "caf\xE9\r\n", "caf\xC3\xA9\r\n", "\xC3\xBC" "caf\xC3\xA9\r\n"}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Mirrored m(row.before);
    m.document.LoadFromBytes(row.reloaded);
    EXPECT_EQ(m.shown.toPlainText(), QString::fromUtf16(u"caf\u00E9\n"));
    EXPECT_TRUE(m.mirror->InStep());
    QTextCursor(&m.shown).insertText(QString::fromUtf16(u"\u00FC"));
    EXPECT_EQ(m.document.FileBytes(), row.typed);
  }
}

TEST(BufferMirror, ColumnsMapBytesToCharactersBothWays) {
  Mirrored m("x\r\n\xC3\xA9t\xF0\x9F\x98\x80z");
  EXPECT_EQ(m.mirror->ByteColumn(1, 1), 2); // behind the two bytes of é
  EXPECT_EQ(m.mirror->ByteColumn(1, 4), 7); // behind the pair of QChars of the four bytes
  EXPECT_EQ(m.mirror->CharColumn(1, 1), 0); // inside é: é itself
  EXPECT_EQ(m.mirror->CharColumn(1, 5), 2); // inside the four bytes: the first of the pair
  EXPECT_EQ(m.mirror->CharColumn(1, 7), 4);
  EXPECT_EQ(m.mirror->CharColumn(1, 99), 5);
}

} // namespace

namespace {

// A text of many lines shows its first lines at once and the rest between events; edits
// meanwhile, on both sides of the lines shown so far and across them, all show.
TEST(BufferMirror, ALargeTextShowsTheRestBetweenEventsAndEditsMeanwhileShowToo) {
  std::string file;
  for (int i = 0; i < 12000; ++i)
    file += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
  Mirrored m(file);
  ASSERT_LT(m.mirror->ShownLines(), 12000);
  const int shown = m.mirror->ShownLines();
  const auto write = [&](int line, int count, const char* text) {
    const auto writer = m.document.CreateUndoableWriter();
    const std::int32_t at = m.document.CharPosToOffset({0, line});
    writer->CopyTo(at);
    writer->DeleteTo(at + count);
    writer->Insert(text);
  };
  write(11000, 4, "far ");                   // not shown yet
  write(shown - 1, 30, "across\r\nthe\r\n"); // from the last shown line into those to come
  write(5, 0, "near\r\n");                   // among those shown
  QTextCursor cursor(m.shown.findBlockByNumber(2));
  cursor.insertText("typed\n");
  EXPECT_FALSE(m.mirror->InStep());
  while (!m.mirror->Loaded())
    QCoreApplication::processEvents();
  EXPECT_TRUE(m.mirror->InStep());
  EXPECT_EQ(m.shown.findBlockByNumber(2).text(), "typed");
  while (m.document.Undo()) {
  }
  EXPECT_EQ(m.document.FileBytes(), file);
  EXPECT_TRUE(m.mirror->InStep());
}

} // namespace
