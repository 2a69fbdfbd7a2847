/*
 * Drives a TextDocument through the writer that CreateUndoableWriter hands out, and checks the
 * text, the reported position and the undo history. A writer goes through the text once, front to
 * back: CopyTo keeps a stretch, DeleteTo drops one, Insert adds text at the point reached. Offsets
 * count in the text as it stood when the writer was created, even after edits have shifted what
 * follows. Releasing the writer keeps the rest and ends its undo step, which is why most tests
 * hold it in an inner block and look at the result afterwards.
 */
#include "host/TextDocument.h"
#include "host/UndoableWriter.h"
#include "rtl/Exceptions.h"
#include "rtl/LineBreaks.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using host::CharPos;
using host::TextDocument;

// Gives the first match as the 32-bit offset the writer takes. Text that is absent would give
// npos, which the cast turns into -1, an offset the writer refuses as a backward move, so callers
// look only for text they know is there.
std::int32_t Find(const TextDocument& document, const std::string& what) {
  return static_cast<std::int32_t>(document.Text().find(what));
}

TEST(UndoableWriter, InsertsBeforeTheSemicolonOfAUsesList) {
  TextDocument document;
  document.LoadFromBytes("interface\r\n\r\nuses Windows, SysUtils;\r\n");
  {
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(Find(document, ";"));
    // CharPos is column, then line, with columns counted from 0 and lines from 1: "uses Windows,
    // SysUtils" is 22 characters long and stands on the third line.
    EXPECT_EQ(writer->GetCurrentPos(), (CharPos{22, 3}));
    writer->Insert(", Classes");
  }
  EXPECT_EQ(document.Text(), "interface\r\n\r\nuses Windows, SysUtils, Classes;\r\n");
}

TEST(UndoableWriter, InsertsANewClauseAfterAKeywordAndKeepsWhatFollowed) {
  TextDocument document;
  document.LoadFromBytes("implementation\r\n\r\n{$R *.dfm}\r\nend.");
  {
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(14);
    writer->Insert("\r\n\r\nuses\r\n  Math;");
    EXPECT_EQ(writer->GetCurrentPos(), (CharPos{7, 4}));
  }
  EXPECT_EQ(document.Text(), "implementation\r\n\r\nuses\r\n  Math;\r\n\r\n{$R *.dfm}\r\nend.");
}

TEST(UndoableWriter, EveryLineBreakOfInsertedTextBecomesOneCrLf) {
  // A lone CR, a lone LF and a CR LF pair each count as one break. In "\n\r\r\n" that makes three:
  // the LF, the first CR, then the pair.
  const struct {
    std::string Inserted;
    std::string Expected;
  } cases[] = {{",\r  Graphics", ",\r\n  Graphics"}, {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"},
               {"\n\r\r\n", "\r\n\r\n\r\n"},        {"", ""}};
  for (const auto& c : cases) {
    TextDocument document;
    document.LoadFromBytes("[]");
    {
      auto writer = document.CreateUndoableWriter();
      writer->CopyTo(1);
      writer->Insert(c.Inserted);
    }
    EXPECT_EQ(document.Text(), "[" + c.Expected + "]") << testing::PrintToString(c.Inserted);
  }
}

TEST(UndoableWriter, ReplacesANameAndReportsWhereItStood) {
  TextDocument document;
  document.LoadFromBytes("program P;\r\nuses\r\n  Old in 'Old.pas';\r\nbegin end.");
  // The first match is the unit name at offset 20, not the one in the quoted file name, which must
  // stay as it is.
  const std::int32_t at = Find(document, "Old");
  {
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(at);
    EXPECT_EQ(writer->GetCurrentPos(), (CharPos{2, 3}));
    writer->DeleteTo(at + 3);
    writer->Insert("Renamed");
    // Deleting leaves the column at 2; the seven letters of the new name then move it to 9.
    EXPECT_EQ(writer->GetCurrentPos(), (CharPos{9, 3}));
  }
  EXPECT_EQ(document.Text(), "program P;\r\nuses\r\n  Renamed in 'Old.pas';\r\nbegin end.");
}

TEST(UndoableWriter, PositionsCountInTheOriginalTextAndReleaseKeepsTheRest) {
  TextDocument document;
  document.LoadFromBytes("0123456789");
  {
    auto writer = document.CreateUndoableWriter();
    writer->Insert("ab");     // before 0; the position stays 0
    writer->CopyTo(2);        // keeps "01"
    writer->DeleteTo(5);      // drops "234"
    writer->Insert("\r\n");
    EXPECT_EQ(writer->Position(), 5);
    EXPECT_EQ(writer->GetCurrentPos(), (CharPos{0, 2}));
    writer->CopyTo(7);
    writer->CopyTo(7);        // standing still is allowed
  }
  EXPECT_EQ(document.Text(), "ab01\r\n56789");
}

TEST(UndoableWriter, OffsetsPastTheEndAreTakenAsTheEnd) {
  TextDocument document;
  document.LoadFromBytes("abc");
  {
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(1);
    writer->DeleteTo(1000);
    EXPECT_EQ(writer->Position(), 3);
    writer->Insert("!");
  }
  EXPECT_EQ(document.Text(), "a!");
}

TEST(UndoableWriter, MovingBackwardsRaisesAndLeavesTheWriterUsable) {
  TextDocument document;
  document.LoadFromBytes("abcdef");
  {
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(4);
    EXPECT_THROW(writer->CopyTo(3), rtl::Exception);
    // A negative offset is refused like any other backward move; only offsets past the end are
    // clamped.
    EXPECT_THROW(writer->DeleteTo(-1), rtl::Exception);
    try {
      writer->DeleteTo(2);
      FAIL() << "no exception";
    } catch (const rtl::Exception& error) {
      EXPECT_EQ(error.Message(), "DeleteTo(2) lies before the writer's position 4; a writer only moves forward");
    }
    // The refused calls left the position at 4, so this drops just the "e".
    writer->DeleteTo(5);
  }
  EXPECT_EQ(document.Text(), "abcdf");
}

TEST(UndoableWriter, OneWriterAtATimeAndNoUndoWhileItIsOpen) {
  TextDocument document;
  document.LoadFromBytes("abc");
  auto writer = document.CreateUndoableWriter();
  EXPECT_THROW(document.CreateUndoableWriter(), rtl::Exception);
  EXPECT_THROW(document.Undo(), rtl::Exception);
  // Releasing the writer is what lets the document hand out another one.
  writer.reset();
  EXPECT_NO_THROW(document.CreateUndoableWriter());
}

// The uses-clause editor re-reads the buffer while the removal's writer is still held.
TEST(UndoableWriter, EditsShowInTheBufferBeforeTheWriterIsReleased) {
  TextDocument document;
  document.LoadFromBytes("uses Classes, Forms;");
  auto writer = document.CreateUndoableWriter();
  writer->CopyTo(5);
  // Offsets 5 to 14 cover "Classes, " with its comma and space. The writer stays alive through the
  // comparison below, so the text read there is not the result of a release.
  writer->DeleteTo(14);
  EXPECT_EQ(document.Text(), "uses Forms;");
}

TEST(UndoableWriter, EachReleasedWriterIsOneUndoStep) {
  const std::string original = "interface\r\nuses Windows;\r\nimplementation\r\nuses Classes, Forms;\r\nend.";
  TextDocument document;
  document.LoadFromBytes(original);
  { // the removal from the implementation list
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(Find(document, "Classes"));
    // Searching again here is sound only because CopyTo changes nothing. After an edit, Find would
    // give offsets in the changed text while the writer still counts in the old one.
    writer->DeleteTo(Find(document, "Forms"));
  }
  const std::string removed = document.Text();
  { // the insertion into the interface list
    auto writer = document.CreateUndoableWriter();
    // The first semicolon ends the interface list. This second writer counts in the text that the
    // removal left behind.
    writer->CopyTo(Find(document, ";"));
    writer->Insert(", Classes");
  }
  EXPECT_EQ(document.Text(), "interface\r\nuses Windows, Classes;\r\nimplementation\r\nuses Forms;\r\nend.");
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(document.Text(), removed);
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(document.Text(), original);
  // Two writers made two steps; loading the text is not a step that can be undone.
  EXPECT_FALSE(document.Undo());
  ASSERT_TRUE(document.Redo());
  ASSERT_TRUE(document.Redo());
  EXPECT_FALSE(document.Redo());
  EXPECT_EQ(document.Text(), "interface\r\nuses Windows, Classes;\r\nimplementation\r\nuses Forms;\r\nend.");
}

TEST(UndoableWriter, ANewStepAfterUndoDropsTheRedoSteps) {
  TextDocument document;
  document.LoadFromBytes("ab");
  { auto writer = document.CreateUndoableWriter(); writer->Insert("1"); }
  // Takes the "1" out again and leaves it as a redo step, which the next writer's edit has to
  // discard.
  document.Undo();
  { auto writer = document.CreateUndoableWriter(); writer->CopyTo(2); writer->Insert("2"); }
  EXPECT_FALSE(document.CanRedo());
  EXPECT_EQ(document.Text(), "ab2");
}

// Writers with random edits, offsets anywhere (also between the CR and LF of a break),
// against a plain string model of the buffer; then every step is undone and redone and
// the text and the file's bytes must come back exactly at each one.
TEST(UndoableWriter, RandomWritersUndoAndRedoExactly) {
  // The fixed seed makes a failing round and step repeatable.
  std::mt19937 random(20240611);
  const char* pieces[] = {"a", "xyz", "\r", "\n", "\r\n", ";", " ", "\r\r\n\n"};
  const auto piece = [&] { return std::string(pieces[random() % std::size(pieces)]); };
  for (int round = 0; round < 40; ++round) {
    std::string file;
    for (int i = 0; i < 60; ++i) file += piece();
    TextDocument document;
    document.LoadFromBytes(file);
    std::vector<std::string> texts{document.Text()};
    // Text and bytes are recorded side by side because they can differ: a lone LF in the file
    // shows as CR LF in the text, yet FileBytes must give back the LF.
    std::vector<std::string> bytes{document.FileBytes()};
    ASSERT_EQ(bytes.back(), file);
    for (int step = 0; step < 12; ++step) {
      const std::string before = document.Text();
      std::string model;
      std::int32_t position = 0;
      {
        auto writer = document.CreateUndoableWriter();
        const int operations = static_cast<int>(random() % 5);
        for (int i = 0; i < operations; ++i) {
          const auto length = static_cast<std::int32_t>(before.size());
          // Targets run from the current position to two past the end, and the added 3 keeps the
          // divisor above zero at the very end. With position 10 and length 12 the target is 10 to
          // 14, and the model clamps 13 and 14 to 12.
          const std::int32_t target = position + static_cast<std::int32_t>(random() % (length - position + 3));
          const std::int32_t clamped = std::min(target, length);
          switch (random() % 3) {
          case 0:
            writer->CopyTo(target);
            model += before.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(clamped - position));
            position = clamped;
            break;
          case 1:
            writer->DeleteTo(target);
            position = clamped;
            break;
          default: {
            // The two pieces are joined before the model adjusts them, since a "\r" followed by a
            // "\n" is one break, not two.
            const std::string text = piece() + piece();
            writer->Insert(text);
            model += rtl::AdjustLineBreaks(text);
          }
          }
        }
      }
      // Mirrors the release, which keeps everything after the last position.
      model += before.substr(static_cast<std::size_t>(position));
      ASSERT_EQ(document.Text(), model) << "round " << round << " step " << step;
      // The loops below expect one undo for each recorded change, so a writer that left the text
      // as it was must not be recorded.
      if (document.Text() != texts.back()) {
        texts.push_back(document.Text());
        bytes.push_back(document.FileBytes());
      }
    }
    ASSERT_FALSE(texts.size() > 1 && !document.CanUndo());
    // Undoing step i must bring back state i - 1; the loop ends at the loaded file, where the
    // document no longer counts as modified.
    for (std::size_t i = texts.size() - 1; i > 0; --i) {
      ASSERT_TRUE(document.Undo());
      ASSERT_EQ(document.Text(), texts[i - 1]) << "round " << round;
      ASSERT_EQ(document.FileBytes(), bytes[i - 1]) << "round " << round;
    }
    EXPECT_FALSE(document.Modified());
    for (std::size_t i = 1; i < texts.size(); ++i) {
      ASSERT_TRUE(document.Redo());
      ASSERT_EQ(document.FileBytes(), bytes[i]) << "round " << round;
    }
  }
}

// One writer in a 1 MB unit changes only what it edits, and undoing it gives back the file.
// (How fast that is, bench/host_buffer_bench measures.)
TEST(UndoableWriter, AnEditOfAOneMegabyteBufferUndoesToTheFile) {
  std::string file = "unit Big;\ninterface\nuses Classes;\nimplementation\n";
  while (file.size() < 1'000'000) file += "procedure P; begin WriteLn('line of the body'); end;\n";
  TextDocument document;
  document.LoadFromBytes(file);
  // The semicolon is looked up separately in the text and in the file. Two breaks come before it,
  // each one byte longer in the text, so it is at 34 here but at 32 in the file's bytes.
  const std::int32_t semicolon = Find(document, "Classes;") + 7;
  {
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(semicolon);
    writer->Insert(", SysUtils");
  }
  std::string edited = file;
  edited.insert(edited.find("Classes;") + 7, ", SysUtils");
  EXPECT_EQ(document.FileBytes(), edited);
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(document.FileBytes(), file);
}

} // namespace
