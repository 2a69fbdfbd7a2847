#include "unitsearch/SearchListing.h"

#include "pascal/PascalFiles.h"
#include "rtl/TextCase.h"

namespace vantor {

namespace {

bool BeginsWith(std::string_view name, std::string_view text) {
  return name.size() >= text.size() && rtl::SameText(name.substr(0, text.size()), text);
}

// The row to select of those from first on that begin with text: first, or the first unit
// source of first's name (its stem: the name without its last extension). The store keeps
// names in order, so the files of one stem follow first, among names that begin with the
// stem and a full stop ("sysutils.m.inc"); the look ends at the first name that does not.
int UnitSourceOfItsName(const TNameStore& store, const std::vector<TNameStore::TEntryId>& rows, int first,
                        std::string_view text) {
  const std::string_view firstName = store.NameOf(rows[static_cast<std::size_t>(first)]);
  const std::size_t dot = firstName.rfind('.');
  if (dot == std::string_view::npos || pascal::IsUnitSourceFile(firstName)) return first;
  const std::string_view stemAndDot = firstName.substr(0, dot + 1);
  for (std::size_t row = static_cast<std::size_t>(first) + 1; row < rows.size(); ++row) {
    const std::string_view name = store.NameOf(rows[row]);
    if (!BeginsWith(name, stemAndDot) || !BeginsWith(name, text)) break;
    if (name.rfind('.') == dot && pascal::IsUnitSourceFile(name)) return static_cast<int>(row);
  }
  return first;
}

} // namespace

void ListFound(const TNameStore& store, std::string_view text, bool selectsInnerMatch, TListing& listing) {
  // Room for every name at once: growing by steps would copy and fault in the list's pages
  // within the keystroke, some milliseconds over a million names.
  listing.Rows.reserve(static_cast<std::size_t>(store.Count()));
  const int firstPrefix = store.Filter(text, listing.Rows);
  listing.Completes = firstPrefix >= 0;
  listing.Selected = firstPrefix >= 0   ? UnitSourceOfItsName(store, listing.Rows, firstPrefix, text)
                     : selectsInnerMatch && !listing.Rows.empty() ? 0
                                                                  : -1;
}

bool CanConfirm(bool entrySelected, bool acceptTypedName, const std::string& text) {
  return entrySelected || (acceptTypedName && !rtl::Trim(text).empty());
}

} // namespace vantor
