#include "UsesCompletion.h"

#include "Documents.h"

#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"
#include "rtl/TextCase.h"
#include "unitsearch/SearchListing.h"

#include <QJsonArray>

#include <cctype>
#include <cstdint>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {


// Whether the uses clause whose keyword starts at usesStart holds offset: after the keyword,
// up to the token that ends its list.
bool ClauseHolds(const std::string& text, std::int32_t usesStart, std::size_t offset) {
  if (usesStart < 0)
    return false;
  std::int32_t end = usesStart;
  pascal::LocateUsesListEnd(kDialect, end, text, true);
  // A list that nothing ends yet (the user is typing it) reaches to the text's end.
  if (end < 0)
    end = static_cast<std::int32_t>(text.size());
  return offset > static_cast<std::size_t>(usesStart) + 4 && offset <= static_cast<std::size_t>(end);
}

} // namespace

bool IsUnitNameByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return std::isalnum(b) || c == '_' || (c == '.' && kDialect.dottedUnitNames) || b >= 0x80;
}

std::optional<std::size_t> UnitNameStartInUses(const std::string& text, std::size_t offset) {
  if (offset > text.size())
    return std::nullopt;
  std::int32_t interfaceEnd = -1, interfaceUses = -1, implementationEnd = -1, implementationUses = -1;
  pascal::LocateUnitUsesClauses(text, interfaceEnd, interfaceUses, implementationEnd, implementationUses);
  std::int32_t headingEnd = -1, projectUses = -1;
  if (interfaceEnd < 0 && implementationEnd < 0)
    pascal::LocateProjectUsesClause(text, headingEnd, projectUses);
  if (!ClauseHolds(text, interfaceUses, offset) && !ClauseHolds(text, implementationUses, offset) &&
      !ClauseHolds(text, projectUses, offset))
    return std::nullopt;
  std::size_t start = offset;
  while (start > 0 && IsUnitNameByte(text[start - 1]))
    --start;
  // Inside a comment or a string the cursor types no name: the token there says so.
  pascal::TPasParser parser;
  parser.SetText(text);
  for (parser.ScanNext(); parser.Token().Kind() != pascal::tkEndOfText; parser.ScanNext()) {
    const pascal::TPasToken& token = parser.Token();
    if (static_cast<std::size_t>(token.Position()) >= offset)
      break;
    const auto end = static_cast<std::size_t>(token.End());
    const pascal::TTokenKind kind = token.Kind();
    // A comment closed before the cursor holds it only inside; one that runs to its line's
    // end, or a string left open, also at its end.
    const bool closed =
        kind == pascal::tkBraceComment || kind == pascal::tkParenStarComment || kind == pascal::tkStringLiteral;
    const bool open = kind == pascal::tkLineComment || kind == pascal::tkUnterminatedString;
    if ((closed && offset < end) || (open && offset <= end))
      return std::nullopt;
  }
  return start;
}

class TUsesCompletion::TThread : public TSearchThread {
public:
  TThread(TSearchPlan plan, TUsesCompletion& owner) : TSearchThread(std::move(plan), owner.FFound), FOwner(owner) {}

protected:
  void SearchCompleted() override { FOwner.FDone = true; }
  void SearchFailed(const std::string& message) override {
    {
      const std::lock_guard<std::mutex> hold(FOwner.FFailureLock);
      FOwner.FFailure = message;
    }
    FOwner.FDone = true;
  }

private:
  TUsesCompletion& FOwner;
};

TUsesCompletion::TUsesCompletion() = default;

TUsesCompletion::~TUsesCompletion() {
  if (FThread)
    FThread->Stop();
}

void TUsesCompletion::Start() {
  if (FThread)
    FThread->Stop();
  FDone = false;
  TSearchPlan plan = IdeSearchPlan(kAddUnitSearch);
  FFound.Clear(plan.KeepExtension);
  FThread = rtl::NewThread<TThread>(std::move(plan), *this);
}

std::string TUsesCompletion::Failure() const {
  const std::lock_guard<std::mutex> hold(FFailureLock);
  return FFailure;
}

std::optional<std::string> TUsesCompletion::FoundUnit(const std::string& name) {
  if (name.empty())
    return std::nullopt;
  FFound.List(name, kBuild.selectsInnerMatch, FListing);
  for (const TNameStore::TEntryId id : FListing.Rows)
    if (std::string found = FFound.NameOf(id); rtl::SameText(found, name))
      return found;
  return std::nullopt;
}

QJsonObject TUsesCompletion::Complete(const std::string& text, std::size_t offset) {
  const auto start = UnitNameStartInUses(text, offset);
  if (!start)
    return {{"isIncomplete", false}, {"items", QJsonArray()}};
  // Read before the list: a search that ended before it has found all it lists.
  const bool searching = Searching();
  const std::string typed = text.substr(*start, offset - *start);
  std::vector<TNameStore::TEntryId> all;
  const std::vector<TNameStore::TEntryId>* rows = &FListing.Rows;
  int selected = -1;
  if (typed.empty()) {
    // Nothing typed yet: the dialog's whole list, in its order, nothing selected.
    FListing.Rows.clear();
    for (int i = 0, count = std::min<int>(FFound.Count(), kMaxItems + 1); i < count; ++i)
      all.push_back(static_cast<TNameStore::TEntryId>(i));
    rows = &all;
  } else {
    FFound.List(typed, kBuild.selectsInnerMatch, FListing);
    selected = FListing.Selected;
  }
  const tolvane::lsp::Position from = tolvane::lsp::PositionAt(text, *start);
  const tolvane::lsp::Position to = tolvane::lsp::PositionAt(text, offset);
  const QJsonObject range{{"start", QJsonObject{{"line", qint64(from.line)}, {"character", qint64(from.character)}}},
                          {"end", QJsonObject{{"line", qint64(to.line)}, {"character", qint64(to.character)}}}};
  QJsonArray items;
  const std::size_t shown = std::min(rows->size(), kMaxItems);
  for (std::size_t row = 0; row < shown; ++row) {
    const TNameStore::TEntryId id = (*rows)[row];
    const QString name = QString::fromStdString(typed.empty() ? FFound.Name(static_cast<int>(id)) : FFound.NameOf(id));
    QJsonObject item{
        {"label", name},
        {"kind", 9 /* Module */},
        {"detail", QString::fromStdString(typed.empty() ? FFound.Path(static_cast<int>(id)) : FFound.PathOf(id))},
        // The dialog's order, which the client would otherwise sort away.
        {"sortText", QString::number(row).rightJustified(7, '0')},
        {"textEdit", QJsonObject{{"range", range}, {"newText", name}}}};
    if (static_cast<int>(row) == selected)
      item["preselect"] = true;
    items.append(item);
  }
  return {{"isIncomplete", searching || rows->size() > shown}, {"items", items}};
}

} // namespace vantor::inline VANTOR_BUILD_NS
