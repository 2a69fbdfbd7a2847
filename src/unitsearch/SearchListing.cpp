#include "unitsearch/SearchListing.h"

#include "rtl/TextCase.h"

namespace vantor {

void ListFound(const TNameStore& store, std::string_view text, bool selectsInnerMatch, TListing& listing) {
  // Room for every name at once: growing by steps would copy and fault in the list's pages
  // within the keystroke, some milliseconds over a million names.
  listing.Rows.reserve(static_cast<std::size_t>(store.Count()));
  const int firstPrefix = store.Filter(text, listing.Rows);
  listing.Completes = firstPrefix >= 0;
  listing.Selected = firstPrefix >= 0 ? firstPrefix : selectsInnerMatch && !listing.Rows.empty() ? 0 : -1;
}

bool CanConfirm(bool entrySelected, bool acceptTypedName, const std::string& text) {
  return entrySelected || (acceptTypedName && !rtl::Trim(text).empty());
}

} // namespace vantor
