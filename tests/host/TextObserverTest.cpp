#include "host/TextDocument.h"
#include "host/UndoableWriter.h"
#include "rtl/Exceptions.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

using host::TextChangeRange;
using host::TextDocument;

// What a window showing the buffer does: it keeps its own copy of the text and, told of a
// change, replaces the range with the bytes the document now holds there.
class ReplayedCopy {
public:
  explicit ReplayedCopy(TextDocument& document)
      : FDocument(document), FText(document.Text()),
        FSubscription(document.Subscribe([this](const TextChangeRange& range) { Replay(range); })) {}

  const std::string& Text() const { return FText; }
  int Notices() const { return FNotices; }

private:
  void Replay(const TextChangeRange& range) {
    ++FNotices;
    ASSERT_GE(range.Offset, 0);
    ASSERT_GE(range.RemovedLength, 0);
    ASSERT_GE(range.InsertedLength, 0);
    ASSERT_LE(range.Offset + range.RemovedLength, static_cast<std::int32_t>(FText.size()));
    ASSERT_LE(range.Offset + range.InsertedLength, FDocument.Length());
    FText.replace(static_cast<std::size_t>(range.Offset), static_cast<std::size_t>(range.RemovedLength),
                  FDocument.Text(), static_cast<std::size_t>(range.Offset), static_cast<std::size_t>(range.InsertedLength));
  }

  TextDocument& FDocument;
  std::string FText;
  int FNotices = 0;
  TextDocument::Subscription FSubscription;
};

// Random writers (offsets anywhere, also between the CR and LF of a break, which the
// document widens), undo and redo: after every step the copy kept from the notices is the
// document's text, and each step that changed the text sent exactly one notice.
TEST(TextObserver, ACopyKeptFromTheNoticesEqualsTheTextAfterEveryStep) {
  std::mt19937 random(7031);
  const char* pieces[] = {"a", "xyz", "\r", "\n", "\r\n", ";", " ", "\r\r\n\n"};
  const auto piece = [&] { return std::string(pieces[random() % std::size(pieces)]); };
  for (int round = 0; round < 60; ++round) {
    std::string file;
    for (int i = 0; i < 40; ++i) file += piece();
    TextDocument document;
    document.LoadFromBytes(file);
    ReplayedCopy copy(document);
    for (int step = 0; step < 30; ++step) {
      const int noticesBefore = copy.Notices();
      const std::size_t undoBefore = document.UndoCount();
      bool changed = false;
      switch (random() % 4) {
      case 0:
        changed = document.Undo();
        break;
      case 1:
        changed = document.Redo();
        break;
      default: {
        auto writer = document.CreateUndoableWriter();
        const int operations = static_cast<int>(random() % 6);
        for (int i = 0; i < operations; ++i) {
          const std::int32_t target = writer->Position() + static_cast<std::int32_t>(random() % 12);
          switch (random() % 3) {
          case 0: writer->CopyTo(target); break;
          case 1: writer->DeleteTo(target); break;
          default: writer->Insert(piece() + piece());
          }
        }
        writer.reset();
        changed = document.UndoCount() > undoBefore;
      }
      }
      ASSERT_EQ(copy.Notices() - noticesBefore, changed ? 1 : 0) << "round " << round << " step " << step;
      ASSERT_EQ(copy.Text(), document.Text()) << "round " << round << " step " << step;
    }
  }
}

std::optional<TextChangeRange> NoticeOf(TextDocument& document, const std::function<void()>& change) {
  std::optional<TextChangeRange> told;
  const auto subscription = document.Subscribe([&](const TextChangeRange& range) {
    EXPECT_FALSE(told) << "a second notice";
    told = range;
  });
  change();
  return told;
}

// One notice per writer, for the span from its first edit to its last, not the whole text.
TEST(TextObserver, AWriterWithSeveralEditsGivesTheRangeAroundThem) {
  TextDocument document;
  document.LoadFromBytes("abcdefghij");
  const auto told = NoticeOf(document, [&] {
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(2);
    writer->Insert("X");
    writer->CopyTo(5);
    writer->DeleteTo(7);
  });
  EXPECT_EQ(document.Text(), "abXcdehij");
  EXPECT_EQ(told, (TextChangeRange{2, 5, 4}));
  EXPECT_EQ(NoticeOf(document, [&] { document.Undo(); }), (TextChangeRange{2, 4, 5}));
  EXPECT_EQ(NoticeOf(document, [&] { document.CreateUndoableWriter()->CopyTo(99); }), std::nullopt);
}

TEST(TextObserver, LoadingTellsOfTheWholeText) {
  TempFolder folder;
  const std::string fileName = folder.Write("A.pas", "unit A;\nend.\n");
  TextDocument document;
  document.LoadFromBytes("old");
  std::string nameWhenTold;
  std::optional<TextChangeRange> told;
  const auto subscription = document.Subscribe([&](const TextChangeRange& range) {
    told = range;
    nameWhenTold = document.FileName();
  });
  document.LoadFromFile(fileName);
  EXPECT_EQ(told, (TextChangeRange{0, 3, 15}));
  EXPECT_EQ(nameWhenTold, fileName);
  document.LoadFromBytes("");
  EXPECT_EQ(told, (TextChangeRange{0, 15, 0}));
  told.reset();
  EXPECT_THROW(document.LoadFromFile(folder.Path() + "/Missing.pas"), rtl::Exception);
  EXPECT_EQ(told, std::nullopt);
}

// Observers that leave while being told (themselves or others), handles that outlive the
// document, and a change attempted while observers are told.
TEST(TextObserver, ObserversMayLeaveDuringANoticeAndMayNotChangeTheText) {
  TextDocument::Subscription outliving;
  {
    TextDocument document;
    document.LoadFromBytes("text");
    std::vector<std::string> heard;
    TextDocument::Subscription first, second, third;
    first = document.Subscribe([&](const TextChangeRange&) {
      heard.push_back("first");
      first.Unsubscribe();
      third.Unsubscribe();
    });
    second = document.Subscribe([&](const TextChangeRange&) {
      heard.push_back("second");
      EXPECT_THROW(document.CreateUndoableWriter(), rtl::Exception);
      EXPECT_THROW(document.Undo(), rtl::Exception);
      EXPECT_THROW(document.LoadFromBytes("x"), rtl::Exception);
      second = {};
    });
    third = document.Subscribe([&](const TextChangeRange&) { heard.push_back("third"); });
    document.LoadFromBytes("more text");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    document.LoadFromBytes("again");
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(document.Text(), "again");
    outliving = document.Subscribe([](const TextChangeRange&) {});
  }
  outliving.Unsubscribe();
}

} // namespace
