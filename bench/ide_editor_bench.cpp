// Opens a 5 MB unit in an editor page of the IDE window and types in it, colours
// included, on the offscreen platform. Prints the time to open (buffer read, page made and
// first painted) and of single keystrokes in the middle of the unit, each until the
// editor has painted it; a frame is 16 ms. Figures only: no time fails the run.
// Usage: ide_editor_bench [--repeat N]  (25 keystrokes unless given)
#include "SourceFiles.h"

#include "editor/BufferMirror.h"
#include "editor/EditorPage.h"
#include "editor/PascalEditor.h"
#include "editor/PascalHighlighter.h"
#include "editor/TextCodec.h"
#include "host/EditBuffer.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A unit of ordinary code: comments, directives, strings, numbers, keywords, CR LF breaks.
std::string BigUnit(std::size_t size) {
  std::string text = "unit Big;\r\n\r\n{$MODE DELPHI}\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes;\r\n\r\n"
                     "implementation\r\n\r\n";
  for (int n = 0; text.size() < size; ++n) {
    const std::string id = std::to_string(n);
    text += "{ Sums the values of the list " + id +
            " }\r\n"
            "function Sum" +
            id +
            "(const Values: array of Integer): Int64;\r\n"
            "var\r\n  I: Integer;\r\nbegin\r\n  Result := 0; // none yet\r\n"
            "  for I := Low(Values) to High(Values) do\r\n"
            "    if Values[I] > $FF then\r\n      Result := Result + Values[I] * 2\r\n"
            "    else\r\n      WriteLn('small value ', I, #13#10);\r\n"
            "  (* the end *)\r\nend;\r\n\r\n";
  }
  return text + "end.\r\n";
}

void Paint(ide::PascalEditor* editor) {
  editor->viewport()->repaint();
  QApplication::processEvents();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  const int given = argc;
  int repeat = bench::TakeRepeat(argc, argv);
  if (argc == given)
    repeat = 25;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ide_editor_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "Big.pas").string();
  const std::string unit = BigUnit(5 * 1024 * 1024);
  std::ofstream(file, std::ios::binary) << unit;

  const Clock::time_point openStart = Clock::now();
  ota::IntfPtr<host::TEditBuffer> buffer(new host::TEditBuffer(nullptr, file));
  const double readMs = MsSince(openStart);
  Clock::time_point start = Clock::now();
  auto page = std::make_unique<ide::TEditorPage>(*buffer.Get());
  const double pageMs = MsSince(start);
  start = Clock::now();
  page->resize(1000, 800);
  page->show();
  Paint(page->Editor());
  const double paintMs = MsSince(start);
  const double openMs = MsSince(openStart);
  std::printf("open a %.1f MB unit of %d lines: %.1f ms (read %.1f, page %.1f, first paint %.1f)\n",
              static_cast<double>(unit.size()) / (1024 * 1024), buffer->Document().LineCount(), openMs, readMs, pageMs,
              paintMs);
  // A keystroke near the top while the rest of the lines have still to come.
  {
    ide::PascalEditor* editor = page->Editor();
    page->GoTo(2, 1);
    start = Clock::now();
    QTest::keyClick(editor, Qt::Key_X);
    Paint(editor);
    std::printf("  a keystroke before all lines are shown: %.2f ms (%d of %d lines shown)\n", MsSince(start),
                page->Mirror().ShownLines(), buffer->Document().LineCount());
  }
  // The rest of the lines come between events: how long until all are shown, and the
  // longest the event loop waited for a piece of them.
  start = Clock::now();
  std::vector<double> pieces;
  while (!page->Mirror().Loaded()) {
    const Clock::time_point piece = Clock::now();
    QApplication::processEvents();
    pieces.push_back(MsSince(piece));
  }
  std::printf("  all lines shown %.1f ms later, between events, in %zu pieces: median %.1f ms, longest %.1f ms\n",
              MsSince(start), pieces.size(), pieces.empty() ? 0.0 : Median(pieces),
              pieces.empty() ? 0.0 : *std::max_element(pieces.begin(), pieces.end()));

  // Where the page's time goes, each part alone.
  {
    const ide::TextCodec codec(ide::TextCodec::EncodingOf(buffer->Document().Text()));
    start = Clock::now();
    const QString shown = codec.DecodeText(buffer->Document().Text());
    const double decodeMs = MsSince(start);
    QTextDocument document;
    start = Clock::now();
    document.setPlainText(shown);
    const double qtMs = MsSince(start);
    start = Clock::now();
    const ide::PascalHighlighter states(page->Mirror());
    const double statesMs = MsSince(start);
    std::printf(
        "  of the page: decoding %.1f ms, QTextDocument::setPlainText %.1f ms, the scanner's line states %.1f ms\n",
        decodeMs, qtMs, statesMs);
  }

  ide::PascalEditor* editor = page->Editor();
  editor->setFocus();
  const auto keystrokes = [&](int line, const char* what, auto key) {
    page->GoTo(line, 3);
    Paint(editor);
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
      const Clock::time_point keyStart = Clock::now();
      key(i);
      Paint(editor);
      times.push_back(MsSince(keyStart));
    }
    std::printf("%s: median %.2f ms, slowest %.2f ms of %d\n", what, Median(times),
                *std::max_element(times.begin(), times.end()), repeat);
  };
  const int middle = buffer->Document().LineCount() / 2;
  keystrokes(middle, "keystroke in the middle, a letter typed", [&](int) { QTest::keyClick(editor, Qt::Key_X); });
  keystrokes(middle + 3, "keystroke in the middle, Backspace",
             [&](int) { QTest::keyClick(editor, Qt::Key_Backspace); });
  keystrokes(middle + 6, "keystroke in the middle, Enter", [&](int) { QTest::keyClick(editor, Qt::Key_Return); });
  // An opening brace makes comment of all that follows up to the next closing brace; the
  // next keystroke takes it away again.
  keystrokes(2, "keystroke near the top, a brace typed and taken away in turn", [&](int i) {
    if (i % 2 == 0)
      QTest::keyClicks(editor, "{");
    else
      QTest::keyClick(editor, Qt::Key_Backspace);
  });
  std::printf("undo steps: %zu\n", buffer->Document().UndoCount());
  // A change of the editor's width lays out every block again (QPlainTextEdit does so
  // whatever the wrapping).
  start = Clock::now();
  page->resize(900, 800);
  Paint(editor);
  std::printf("the page made narrower, all lines shown: %.1f ms\n", MsSince(start));
  page.reset();
  std::filesystem::remove_all(folder);
  return 0;
}
