#include "usesedit/uAddUnitHelper.h"

#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"
#include "pascal/PascalFiles.h"
#include "pascal/PascalNames.h"
#include "pascal/uPasParser.h"
#include "pascal/UsesEntryRemoval.h"
#include "pascal/uUsesParser.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "vcl/Clipboard.h"
#include "vcl/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vantor::inline VANTOR_BUILD_NS {

using namespace ota;
using namespace pascal;

namespace {

constexpr const char* kCaption = "Add Unit";
constexpr const char* kClauseErrorsText =
    "Could not add the selected unit because of errors in the uses clause.\r\n"
    "Would you like to copy the unit name to the clipboard?";
constexpr const char* kNewClause = "\r\n\r\nuses\r\n  ";
constexpr const char* kSameLineSeparator = ", ";
// A carriage return alone: the editor makes the line break of it.
constexpr const char* kNewLineSeparator = ",\r  ";

std::string MoveQuestion(const std::string& unitName) {
  return "Unit " + unitName + " is already used in the implementation part.\r"
                              "Would you like to move the unit to the interface part?";
}

} // namespace

EUsesClauseErrors::~EUsesClauseErrors() = default;

TAddUnitHelper::TAddUnitHelper() : TAddUnitHelper(GetCurrentSourceEditor()) {}

TAddUnitHelper::TAddUnitHelper(IntfPtr<IOTASourceEditor> sourceEditor) : FSourceEditor(std::move(sourceEditor)) {
  FEditBuffer = QueryTest<IOTAEditBuffer>(FSourceEditor);
  if (!FEditBuffer) throw rtl::EAssertionFailed("uAddUnitHelper", kNoEditBufferCheckLine);
}

void TAddUnitHelper::ReadSource() {
  FOutline.reset();
  FReader = FSourceEditor->CreateReader();
  FSourceText = &EditorText(FReader.Get(), FSourceCopy);
  FOutline.emplace(kDialect, Source());
}

TAddUnitHelper::TUnitClauses TAddUnitHelper::UnitClauses() {
  TUnitClauses clauses;
  FOutline->LocateUnitUsesClauses(clauses.interfaceEnd, clauses.interfaceUses, clauses.implementationEnd,
                                  clauses.implementationUses);
  return clauses;
}

TUsesPart TAddUnitHelper::GetCursorPart() {
  ReadSource();
  if (SourceHeadingOf(Source()).IsProgram()) return upProgram;
  std::int32_t position = 0;
  // A buffer shown in no view has no cursor; it counts as standing at the start.
  if (IntfPtr<IOTAEditView> view = FEditBuffer->GetTopView()) {
    TOTAEditPos editPos = view->GetCursorPos();
    TOTACharPos charPos{0, 1};
    view->ConvertPos(true, editPos, charPos);
    position = view->CharPosToPos(charPos);
  }
  return FOutline->IsInInterfacePart(position) ? upInterface : upImplementation;
}

TAddUnitReport TAddUnitHelper::AddUnit(const std::string& unitName, TUsesPart part) {
  FReport = {};
  FReport.unit = unitName;
  ReadSource();
  if (CheckAlreadyUsed(unitName, part)) {
    if (part == upProgram)
      AddToProgram(unitName);
    else
      AddToUnitPart(unitName, part);
  }
  return std::exchange(FReport, {});
}

std::vector<TAddUnitReport> TAddUnitHelper::AddUnits(const std::vector<std::string>& entries, TUsesPart part,
                                                     const TUnitDone& done) {
  std::vector<TAddUnitReport> reports;
  for (const std::string& entry : entries) {
    // A text typed or a file found may be no unit name at all ("my unit", "a'b", index): in
    // the uses list it would leave the file not compiling, or not readable again.
    TEntryUnit named = UnitOfEntry(entry);
    if (!named.why.empty())
      reports.push_back(
          {.unit = std::move(named.unit), .outcome = TAddOutcome::NotAUnitName, .why = std::move(named.why)});
    else
      reports.push_back(AddUnit(named.unit, part));
    if (done) done(reports.back());
    if (reports.back().outcome == TAddOutcome::Cancelled) break;
  }
  return reports;
}

bool TAddUnitHelper::CheckAlreadyUsed(const std::string& unitName, TUsesPart part) {
  std::int32_t clause = 0;
  const std::int32_t position = FOutline->LocateUnitInUses(unitName, clause);
  if (part != upProgram && InterfaceHasTwoClauses()) {
    // Branches of the conditional compilation with a uses clause each: the first two
    // clauses are both the interface's, so the implementation's, where the unit may stand,
    // is not looked at, and an addition could make the unit used in both parts.
    if (position >= 0) return Refuse(unitName);
    FReport.outcome = TAddOutcome::ClauseErrors;
    OfferClipboard(unitName);
    return false;
  }
  if (position < 0) return true;
  if (clause == 1 && part == upInterface) {
    switch (vcl::MessageBox(MoveQuestion(unitName), kCaption, vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION)) {
    case vcl::IDYES:
      return RemoveFromUses(unitName, position);
    case vcl::IDNO:
      FReport.outcome = TAddOutcome::Declined;
      return false;
    default:
      FReport.outcome = TAddOutcome::Cancelled;
      return false;
    }
  }
  return Refuse(unitName);
}

bool TAddUnitHelper::Refuse(const std::string& unitName) {
  FReport.outcome = TAddOutcome::AlreadyUsed;
  FReport.why = unitName + " is already used in this unit";
  return false;
}

bool TAddUnitHelper::InterfaceHasTwoClauses() {
  const TUnitClauses clauses = UnitClauses();
  return clauses.implementationUses >= 0 && clauses.implementationUses < clauses.implementationEnd;
}

// False when the entry cannot leave its list without breaking a branch of the conditional
// compilation; the user is offered the name for the clipboard then, and nothing changes.
bool TAddUnitHelper::RemoveFromUses(const std::string& unitName, std::int32_t position) {
  const std::optional<std::vector<pascal::TTextRange>> spans = UsesEntryRemoval(kDialect, Source(), position, false);
  if (!spans || !MoveServesEveryBranch(unitName, position, *spans)) {
    FReport.outcome = TAddOutcome::MoveRefused;
    OfferClipboard(unitName);
    return false;
  }
  FReport.removedFrom = position;
  IntfPtr<IOTAEditWriter> writer = FSourceEditor->CreateUndoableWriter();
  for (const pascal::TTextRange& span : *spans) {
    writer->CopyTo(span.start);
    writer->DeleteTo(span.end);
  }
  // Read while the writer is held: the removal shows in the buffer, and the insertion that
  // follows works on that text. Releasing the writer makes the removal its own undo step.
  ReadSource();
  writer.Reset();
  return true;
}

// Whether the move leaves every branch of the conditional compilation as it was but for the
// part the unit is used in: a second entry of the name in another branch of the
// implementation list would then be used in both parts; an interface list inside a
// conditional block that the entry is not in would take the unit away from the other
// branches; and an entry inside a block moved to a list outside it would be used in
// branches that never used it, where the unit may not even exist (Windows under
// {$IFDEF MSWINDOWS}).
bool TAddUnitHelper::MoveServesEveryBranch(const std::string& unitName, std::int32_t position,
                                           const std::vector<pascal::TTextRange>& spans) {
  std::string removed = Source();
  for (auto span = spans.rbegin(); span != spans.rend(); ++span)
    removed.erase(static_cast<std::size_t>(span->start), static_cast<std::size_t>(span->end - span->start));
  std::int32_t clause = 0;
  if (LocateUnitInUses(kDialect, removed, unitName, clause) >= 0) return false;
  const auto [interfaceEnd, interfaceUses, implementationEnd, implementationUses] = UnitClauses();
  // Where the addition cannot be made, it reports the clause error itself.
  std::int32_t insertion = interfaceUses < 0 ? interfaceEnd : interfaceUses;
  if (insertion < 0 || (interfaceUses >= 0 && !LocateUsesListEnd(kDialect, insertion, Source(), false))) return true;
  const std::int32_t block = FOutline->ConditionalBlockAt(insertion);
  return block == FOutline->ConditionalBlockAt(position);
}

void TAddUnitHelper::AddToProgram(const std::string& unitName) {
  GuardedAdd(unitName, [&](IntfPtr<IOTAEditWriter>& writer) {
    // Only a program's or a library's heading begins the text that has the project's clause.
    const TSourceHeading heading = SourceHeadingOf(Source());
    if (!heading.IsProgram()) throw EUsesClauseErrors("");
    const std::int32_t keywordEnd = heading.keywordEnd;
    std::int32_t programKeywordEnd = -1, usesStart = -1;
    LocateProjectUsesClause(Source(), programKeywordEnd, usesStart);
    // A new clause goes behind the heading "program Name;", never inside it.
    const std::int32_t headingEnd = usesStart < 0 ? ProgramHeadingEnd(keywordEnd) : -1;
    writer = FSourceEditor->CreateUndoableWriter();
    if (usesStart < 0)
      InsertUsesClause(headingEnd, unitName, writer.Get());
    else
      AppendToUses(usesStart, unitName, true, writer.Get());
  });
}

void TAddUnitHelper::AddToUnitPart(const std::string& unitName, TUsesPart part) {
  if (part != upInterface && part != upImplementation)
    throw rtl::EAssertionFailed("uAddUnitHelper", kUnknownPartCheckLine);
  GuardedAdd(unitName, [&](IntfPtr<IOTAEditWriter>& writer) {
    const auto [interfaceEnd, interfaceUses, implementationEnd, implementationUses] = UnitClauses();
    if (interfaceEnd < 0 || implementationEnd < 0) throw EUsesClauseErrors("");
    writer = FSourceEditor->CreateUndoableWriter();
    const std::int32_t keywordEnd = part == upInterface ? interfaceEnd : implementationEnd;
    const std::int32_t usesStart = part == upInterface ? interfaceUses : implementationUses;
    if (usesStart < 0)
      InsertUsesClause(keywordEnd, unitName, writer.Get());
    else
      AppendToUses(usesStart, unitName, false, writer.Get());
  });
}

// Runs one addition with its writer. A uses-clause error releases the writer, which has
// written nothing then, and offers the name for the clipboard instead of passing on.
void TAddUnitHelper::GuardedAdd(const std::string& unitName,
                                const std::function<void(IntfPtr<IOTAEditWriter>& writer)>& add) {
  IntfPtr<IOTAEditWriter> writer;
  const bool moved = FReport.removedFrom >= 0;
  try {
    FNameSearchFrom = -1;
    add(writer);
    writer.Reset();
    FReport.outcome = moved ? TAddOutcome::Moved : TAddOutcome::Added;
    if (FNameSearchFrom >= 0) {
      // Only the separator stands between the search's start and the name: a few bytes of
      // the buffer tell where it landed, not a read of the whole text.
      std::string window(std::strlen(kNewLineSeparator) * 2 + unitName.size(), '\0');
      const std::int32_t read = FSourceEditor->CreateReader()->GetText(FNameSearchFrom, window.data(),
                                                                       static_cast<std::int32_t>(window.size()));
      const std::size_t found = window.substr(0, static_cast<std::size_t>(std::max(read, 0))).find(unitName);
      FReport.insertedAt = found == std::string::npos ? -1 : FNameSearchFrom + static_cast<std::int32_t>(found);
    }
    if (FReport.insertedAt < 0) FReport.blockOpening = FReport.blockBranch = -1;
  } catch (const EUsesClauseErrors&) {
    writer.Reset();
    FReport.outcome = moved ? TAddOutcome::NotAddedAfterMove : TAddOutcome::ClauseErrors;
    FReport.insertedAt = FReport.blockOpening = FReport.blockBranch = -1;
    OfferClipboard(unitName);
  }
}

// The block at the place the writer inserts at, asked before it writes: the directives
// before that place stay where they are, and the inserted text holds none.
void TAddUnitHelper::NoteBlockAt(std::int32_t editPosition) {
  FReport.blockOpening = FOutline->ConditionalBlockAt(editPosition);
  FReport.blockBranch = FOutline->ConditionalBranchAt(editPosition);
}

void TAddUnitHelper::InsertUsesClause(std::int32_t position, const std::string& unitName, IOTAEditWriter* writer) {
  NoteBlockAt(position);
  writer->CopyTo(position);
  writer->Insert((kNewClause + unitName + ";").c_str());
  FReport.insertedAt = position + static_cast<std::int32_t>(std::char_traits<char>::length(kNewClause));
}

void TAddUnitHelper::AppendToUses(std::int32_t usesStart, const std::string& unitName, bool programList,
                                  IOTAEditWriter* writer) {
  std::int32_t listEnd = usesStart;
  if (!LocateUsesListEnd(kDialect, listEnd, Source(), programList)) throw EUsesClauseErrors("Errors in uses clause");
  NoteBlockAt(listEnd);
  writer->CopyTo(listEnd);
  const char* separator = kNewLineSeparator;
  if (!programList) {
    const std::int32_t column = writer->GetCurrentPos().CharIndex;
    if (column + static_cast<std::int32_t>(unitName.size()) <= EditorRightMargin()) separator = kSameLineSeparator;
  }
  writer->Insert((separator + unitName).c_str());
  // The editor makes a line break of the lone carriage return, so where the name landed is
  // read back once the writer is released.
  FNameSearchFrom = listEnd;
}

std::int32_t TAddUnitHelper::EditorRightMargin() { return FEditBuffer->GetBufferOptions()->GetRightMargin(); }

// The end of the semicolon that closes the heading begun by the keyword: the program's
// name (dotted or not) and the optional file list in parentheses may stand between. Any
// other token means there is no such heading; the caller then reports the clause error.
std::int32_t TAddUnitHelper::ProgramHeadingEnd(std::int32_t keywordEnd) const {
  TPasParser parser;
  parser.SetText(Source());
  parser.ScanAt(keywordEnd);
  if (parser.IsFiller()) parser.ScanNextSignificant();
  if (parser.Token().Kind() != tkIdentifier) throw EUsesClauseErrors("");
  for (int depth = 0;; parser.ScanNextSignificant()) {
    switch (parser.Token().Kind()) {
    case tkSemicolon:
      if (depth == 0) return parser.Token().End();
      throw EUsesClauseErrors("");
    case tkIdentifier:
    case tkDot:
    case tkComma:
      continue;
    case tkOpenParen:
      ++depth;
      continue;
    case tkCloseParen:
      if (--depth < 0) throw EUsesClauseErrors("");
      continue;
    default:
      throw EUsesClauseErrors("");
    }
  }
}

void TAddUnitHelper::OfferClipboard(const std::string& unitName) {
  if (vcl::MessageBox(kClauseErrorsText, kCaption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES)
    vcl::Clipboard().SetAsText(unitName);
}

std::string UnitNameOfFile(const std::string& fileName) {
  const std::string name = rtl::ExtractFileName(fileName);
  return IsUnitSourceFile(name) || IsCompiledUnitFile(name) ? rtl::ChangeFileExt(name, "") : name;
}

TEntryUnit UnitOfEntry(const std::string& entry) {
  std::string unit = UnitNameOfFile(entry);
  std::string why = WhyNotAUnitName(kDialect, unit);
  return {std::move(unit), std::move(why)};
}

} // namespace vantor::inline VANTOR_BUILD_NS
