#include "LspAddUnit.h"
#include "UsesCompletion.h"

#include "host/EditBuffer.h"
#include "host/EditView.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "pascal/uUsesParser.h"
#include "rtl/TextCase.h"
#include "usesedit/uAddUnitHelper.h"
#include "vcl/Dialogs.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>

namespace vantor::inline VANTOR_BUILD_NS {

using namespace tolvane::lsp;

namespace {

// Answers the editor's question whether to move a unit with the answer given, and keeps its
// text for the client; any other box (the offer of the name for the clipboard) is told in the
// client's log and answered as its cancelling button would be.
class TMoveAnswerer : public vcl::TUserResponder {
public:
  TMoveAnswerer(TLanguageServer& server, int moveAnswer) : FServer(server), FMoveAnswer(moveAnswer) {
    FPrevious = vcl::SetUserResponder(this);
  }
  ~TMoveAnswerer() override { vcl::SetUserResponder(FPrevious); }
  TMoveAnswerer(const TMoveAnswerer&) = delete;
  TMoveAnswerer& operator=(const TMoveAnswerer&) = delete;

  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override {
    if ((request.Flags & 0xF) == vcl::MB_YESNOCANCEL) {
      FQuestion = request.Text;
      return FMoveAnswer;
    }
    FServer.Log(2, request.Caption + ": " + request.Text);
    return vcl::CancellingAnswer(request.Flags);
  }
  const std::string& Question() const { return FQuestion; }

private:
  TLanguageServer& FServer;
  int FMoveAnswer;
  std::string FQuestion;
  vcl::TUserResponder* FPrevious = nullptr;
};

struct TTextAddition {
  TAddUnitReport report;
  std::string before, after;      // the document's text, and what the editor made of it
  std::vector<std::string> steps; // before, the text after each of the editor's writers, after
  std::string question;           // the move's question, when the editor asked it
};

std::optional<TUsesPart> UsesPartNamed(const std::string& name) {
  const std::string lower = rtl::LowerCase(name);
  if (lower == "interface")
    return upInterface;
  if (lower == "implementation")
    return upImplementation;
  if (lower == "program")
    return upProgram;
  return std::nullopt;
}

// The buffer of a file, open in the IDE for one run of the editor and given back afterwards,
// also when the run fails: a unit opened for it is closed again, and one open already gets
// back the text it had, so that nothing the IDE does later (a save) meets the edited text.
class TBorrowedBuffer {
public:
  TBorrowedBuffer(host::Ide& ide, const std::string& path) : FIde(ide), FPath(path) {
    FWasOpen = ide.FindModule(path) != nullptr;
    ide.OpenFile(path);
    FBuffer = &ide.Buffer(path);
    if (FWasOpen)
      FPrevious = FBuffer->Document().FileBytes();
  }
  ~TBorrowedBuffer() {
    try {
      if (!FWasOpen)
        FIde.Modules().CloseUnit(FPath);
      else
        FBuffer->Document().LoadFromBytes(FPrevious);
    } catch (const std::exception&) {
      // The buffer stays as the run left it; the file on disk is untouched either way.
    }
  }
  TBorrowedBuffer(const TBorrowedBuffer&) = delete;
  TBorrowedBuffer& operator=(const TBorrowedBuffer&) = delete;
  host::TEditBuffer& Buffer() { return *FBuffer; }

private:
  host::Ide& FIde;
  std::string FPath;
  bool FWasOpen = false;
  std::string FPrevious;
  host::TEditBuffer* FBuffer = nullptr;
};

// The editor run on the text (the file's, without one) in the IDE's buffer of the file.
TTextAddition AddToText(host::Ide& ide, TLanguageServer& server, const std::string& path, const std::string* text,
                        const std::string& unit, std::optional<TUsesPart> partAsked, int moveAnswer) {
  TBorrowedBuffer borrowed(ide, path);
  host::TEditBuffer& buffer = borrowed.Buffer();
  host::TextDocument& document = buffer.Document();
  if (text != nullptr)
    document.LoadFromBytes(*text);
  else
    document.LoadFromFile(path);
  buffer.View()->SetCursorPos({1, 1});
  TTextAddition addition;
  addition.before = document.FileBytes();
  TMoveAnswerer answerer(server, moveAnswer);
  {
    TAddUnitHelper helper;
    TUsesPart part = helper.GetCursorPart();
    // A program has its single clause, whatever part is asked for.
    if (partAsked && (part != upProgram || *partAsked == upProgram))
      part = *partAsked;
    addition.report = helper.AddUnits({unit}, part).front();
  }
  addition.after = document.FileBytes();
  // Each writer is one undo step: the texts between them, read by undoing.
  addition.steps.push_back(addition.after);
  while (document.CanUndo()) {
    document.Undo();
    addition.steps.insert(addition.steps.begin(), document.FileBytes());
  }
  addition.question = answerer.Question();
  return addition;
}

// A cut between these two bytes would split a character, or a CR LF line break.
bool InsideCharacter(const std::string& text, std::size_t at) {
  return at > 0 && at < text.size() &&
         ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 || (text[at - 1] == '\r' && text[at] == '\n'));
}

// Bytes start to end of a text replaced.
struct TByteEdit {
  std::size_t start = 0, end = 0;
  std::string text;
};

// The one edit that turns before into after: what lies between their common start and end.
TByteEdit ReplacingEdit(const std::string& before, const std::string& after) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start])
    ++start;
  while (InsideCharacter(before, start) || InsideCharacter(after, start))
    --start;
  std::size_t tail = 0;
  while (tail < before.size() - start && tail < after.size() - start &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  while (tail > 0 && (InsideCharacter(before, before.size() - tail) || InsideCharacter(after, after.size() - tail)))
    --tail;
  return {start, before.size() - tail, after.substr(start, after.size() - tail - start)};
}

// The edits, in the first text's places and in its order, that make each text of the steps
// from the one before: one for each step while the steps' changes lie apart (a move takes an
// entry out of one clause and puts it in another), else the one edit from first to last.
std::vector<TByteEdit> StepEdits(const std::vector<std::string>& steps) {
  std::vector<TByteEdit> edits;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    TByteEdit edit = ReplacingEdit(steps[i - 1], steps[i]);
    if (edit.start == edit.end && edit.text.empty())
      continue;
    if (edits.empty() || edit.end <= edits.front().start) {
      edits.insert(edits.begin(), std::move(edit));
      continue;
    }
    // Behind every edit so far: its places in the first text lie by their growth before it.
    std::ptrdiff_t growth = 0;
    for (const TByteEdit& placed : edits)
      growth +=
          static_cast<std::ptrdiff_t>(placed.text.size()) - static_cast<std::ptrdiff_t>(placed.end - placed.start);
    if (static_cast<std::ptrdiff_t>(edit.start) - growth < static_cast<std::ptrdiff_t>(edits.back().end))
      return {ReplacingEdit(steps.front(), steps.back())};
    edit.start -= growth;
    edit.end -= growth;
    edits.push_back(std::move(edit));
  }
  return edits;
}

QJsonArray TextEdits(const std::string& before, const std::vector<TByteEdit>& edits) {
  const auto at = [&before](std::size_t offset) {
    const Position p = PositionAt(before, offset);
    return QJsonObject{{"line", static_cast<qint64>(p.line)}, {"character", static_cast<qint64>(p.character)}};
  };
  QJsonArray array;
  for (const TByteEdit& edit : edits)
    array.append(QJsonObject{{"range", QJsonObject{{"start", at(edit.start)}, {"end", at(edit.end)}}},
                             {"newText", QString::fromStdString(edit.text)}});
  return array;
}

void ShowMessage(TLanguageServer& server, int type, const std::string& message) {
  server.Dispatcher().Notify("window/showMessage",
                             QJsonObject{{"type", type}, {"message", QString::fromStdString(message)}});
}

// What the client is told of an addition; the edit is sent when the editor made one.
void TellAddition(TLanguageServer& server, const std::string& uri, const TTextAddition& addition) {
  const TAddUnitReport& report = addition.report;
  switch (report.outcome) {
  case TAddOutcome::Added:
  case TAddOutcome::Moved: {
    if (addition.after == addition.before)
      return;
    const QJsonObject edit{
        {"changes", QJsonObject{{QString::fromStdString(uri), TextEdits(addition.before, StepEdits(addition.steps))}}}};
    server.Dispatcher().Request(
        "workspace/applyEdit",
        QJsonObject{{"label", QString::fromStdString("Add unit " + report.unit)}, {"edit", edit}},
        [&server](const QJsonValue& result, const QJsonObject* error) {
          if (error != nullptr || !result.toObject().value("applied").toBool())
            server.Log(2, "the client did not apply the uses clause's edit");
        });
    return;
  }
  case TAddOutcome::AlreadyUsed:
    ShowMessage(server, 2, report.why);
    return;
  case TAddOutcome::NotAUnitName:
    ShowMessage(server, 2, "'" + report.unit + "' is not a unit name: " + report.why);
    return;
  case TAddOutcome::MoveRefused:
    ShowMessage(server, 2,
                report.unit + " was not moved: taking it out of the implementation list would leave a branch "
                              "of the conditional compilation without it, or with a broken list");
    return;
  case TAddOutcome::ClauseErrors:
  case TAddOutcome::NotAddedAfterMove:
    ShowMessage(server, 2, report.unit + " was not added: the uses clause cannot take it");
    return;
  case TAddOutcome::Declined:
  case TAddOutcome::Cancelled:
    return;
  }
}

} // namespace

void ServeAddUnit(host::Ide& ide, TLanguageServer& server) {
  server.Capabilities()["executeCommandProvider"] = QJsonObject{{"commands", QJsonArray{"tolvane.addUnit"}}};
  server.Dispatcher().OnRequest("workspace/executeCommand", [&ide, &server](const QJsonValue& params) -> QJsonValue {
    const std::string command = StringIn(params.toObject(), "command");
    if (command != "tolvane.addUnit")
      throw EResponseError(kInvalidParams, "no command " + command);
    const QJsonArray arguments = params.toObject().value("arguments").toArray();
    if (arguments.size() < 2 || arguments.size() > 3 || !arguments[0].isString() || !arguments[1].isString() ||
        (arguments.size() == 3 && !arguments[2].isString()))
      throw EResponseError(kInvalidParams, "tolvane.addUnit takes a document's URI, a unit name and optionally a part");
    const std::string uri = arguments[0].toString().toStdString();
    const std::string unit = arguments[1].toString().toStdString();
    std::optional<TUsesPart> part;
    if (arguments.size() == 3 && !(part = UsesPartNamed(arguments[2].toString().toStdString())))
      throw EResponseError(kInvalidParams, "the part is interface, implementation or program, not '" +
                                               arguments[2].toString().toStdString() + "'");
    const std::optional<std::string> path = PathOfUri(uri);
    if (!path)
      throw EResponseError(kInvalidParams, "no local file: " + uri);
    const auto textOf = [&server, uri]() -> const std::string* {
      const TDocuments::Document* document = server.Documents().Find(uri);
      return document != nullptr ? &document->text : nullptr;
    };
    TTextAddition addition;
    try {
      addition = AddToText(ide, server, *path, textOf(), unit, part, vcl::IDNO);
    } catch (const std::exception& e) {
      throw EResponseError(kRequestFailed, e.what());
    }
    if (addition.report.outcome != TAddOutcome::Declined || addition.question.empty()) {
      TellAddition(server, uri, addition);
      return QJsonValue::Null;
    }
    // The move waits for the client's Yes, and is made then on the text the editor has then.
    const QJsonObject question{{"type", 3},
                               {"message", QString::fromStdString(addition.question)},
                               {"actions", QJsonArray{QJsonObject{{"title", "Yes"}}, QJsonObject{{"title", "No"}}}}};
    server.Dispatcher().Request(
        "window/showMessageRequest", question,
        [&ide, &server, uri, path = *path, unit, part, textOf](const QJsonValue& result, const QJsonObject* error) {
          if (error != nullptr || result.toObject().value("title").toString() != "Yes")
            return;
          try {
            TellAddition(server, uri, AddToText(ide, server, path, textOf(), unit, part, vcl::IDYES));
          } catch (const std::exception& e) {
            server.Log(1, std::string("tolvane.addUnit: ") + e.what());
          }
        });
    return QJsonValue::Null;
  });
}

namespace {

// The word that the cursor at offset stands in or at the end of; dots that end it are no part.
std::string WordAt(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t start = offset, end = offset;
  while (start > 0 && IsUnitNameByte(text[start - 1]))
    --start;
  while (end < text.size() && IsUnitNameByte(text[end]))
    ++end;
  while (end > start && text[end - 1] == '.')
    --end;
  while (start < end && text[start] == '.')
    ++start;
  return text.substr(start, end - start);
}

QJsonObject AddUnitAction(const std::string& uri, const std::string& unit, const char* part,
                          const std::string& clause) {
  const QString title = QString::fromStdString("Add unit " + unit + " to the " + clause + "uses clause");
  return QJsonObject{{"title", title},
                     {"kind", "quickfix"},
                     {"command", QJsonObject{{"title", title},
                                             {"command", "tolvane.addUnit"},
                                             {"arguments", QJsonArray{QString::fromStdString(uri),
                                                                      QString::fromStdString(unit), part}}}}};
}

} // namespace

void ServeAddUnitActions(TLanguageServer& server, TUsesCompletion& search) {
  server.Capabilities()["codeActionProvider"] = QJsonObject{{"codeActionKinds", QJsonArray{"quickfix"}}};
  server.Dispatcher().OnRequest("textDocument/codeAction", [&server, &search](const QJsonValue& params) -> QJsonValue {
    const std::string uri = StringIn(ObjectIn(params, "textDocument"), "uri");
    const Position cursor = PositionIn(ObjectIn(params, "range"), "start");
    QJsonArray actions;
    const TDocuments::Document* document = server.Documents().Find(uri);
    if (document == nullptr)
      return actions;
    const std::string& text = document->text;
    const std::string word = WordAt(text, OffsetAt(text, cursor));
    const std::optional<std::string> unit = search.FoundUnit(word);
    if (!unit)
      return actions;
    // Not the unit itself, nor one its uses clauses name already.
    const std::optional<std::string> path = PathOfUri(uri);
    std::int32_t clause = 0;
    if ((path && rtl::SameText(UnitNameOfFile(*path), *unit)) ||
        pascal::LocateUnitInUses(kDialect, text, *unit, clause) >= 0)
      return actions;
    if (pascal::SourceHeadingOf(text).IsProgram()) {
      actions.append(AddUnitAction(uri, *unit, "program", ""));
      return actions;
    }
    actions.append(AddUnitAction(uri, *unit, "interface", "interface "));
    actions.append(AddUnitAction(uri, *unit, "implementation", "implementation "));
    return actions;
  });
}

} // namespace vantor::inline VANTOR_BUILD_NS
