#include "unitsearch/TypedQuery.h"

namespace vantor {

TTypedQuery::TTypedQuery(const TFoundFiles& found, bool selectsInnerMatch)
    : FFound(found), FSelectsInnerMatch(selectsInnerMatch) {}

void TTypedQuery::Type(const std::string& keys) {
  for (std::size_t at = 0; at < keys.size();) {
    // No name contains a text that holds one no name contains, and with nothing listed
    // nothing is completed: the rest is typed at once, as its keys one by one would leave
    // it. A long query costs one filter, not one each key.
    if (FListing.Rows.empty() && !FText.empty()) {
      Key(keys.substr(at));
      return;
    }
    std::size_t length = 1;
    while (at + length < keys.size() && (static_cast<unsigned char>(keys[at + length]) & 0xC0) == 0x80) ++length;
    Key(keys.substr(at, length));
    at += length;
  }
}

// A key typed over the selection changes the box's text, and the list follows, also where
// it types the very letter it replaces.
void TTypedQuery::Key(const std::string& key) {
  FText = FText.substr(0, FTypedEnd) + key;
  FTypedEnd = FText.size();
  FFound.List(FText, FSelectsInnerMatch, FListing);
  if (FListing.Completes) FText = FFound.NameOf(FListing.Rows[static_cast<std::size_t>(FListing.Selected)]);
}

} // namespace vantor
