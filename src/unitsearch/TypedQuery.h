#pragma once

#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchListing.h"

#include <cstddef>
#include <string>

namespace vantor {

// The search dialogs' edit box as a user types a query into it, key by key, once the search
// has ended, for a front end that shows no dialog. Each key replaces the completed tail that
// the box selects, and the list follows each key by the dialogs' rule (ListFound): the first
// name that begins with the typed text completes it, so that a name found may lend the box
// its own letter case.
class TTypedQuery {
public:
  // found must outlive the query and not change meanwhile.
  TTypedQuery(const TFoundFiles& found, bool selectsInnerMatch);

  // Types keys after what is typed so far: each UTF-8 character is one key.
  void Type(const std::string& keys);

  // What the edit box holds, completion included.
  const std::string& Text() const { return FText; }
  // What the list shows and selects.
  const TListing& Listing() const { return FListing; }

private:
  void Key(const std::string& key);

  const TFoundFiles& FFound;
  bool FSelectsInnerMatch;
  std::string FText;
  std::size_t FTypedEnd = 0; // where the completed tail begins
  TListing FListing;
};

} // namespace vantor
