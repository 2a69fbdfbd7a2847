#pragma once

#include "unitsearch/NameStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// What the search dialogs' list shows for the text in their edit box, and which entry they
// select first.
struct TListing {
  std::vector<TNameStore::TEntryId> Rows; // the names that contain the text, in store order
  int Selected = -1;                      // the row selected; -1 for none
  bool Completes = false;                 // Selected begins with the text: the box completes it
};

// The one rule of the search dialogs' list, which their typing and every listing without
// them follow: every name that contains text (ASCII case ignored), and the first that
// begins with it selected and completed, but that a unit's source (.pas, .pp) goes before
// the other files of its name that begin with it ("SysUtils.pas" before "SysUtils.inc");
// where none begins with it, the first row is selected without completing anything in
// builds that select an inner match (selectsInnerMatch), and none in the others. Empty
// text, and text with a NUL byte, list nothing. listing's memory is kept for the next call.
void ListFound(const TNameStore& store, std::string_view text, bool selectsInnerMatch, TListing& listing);

// Whether the dialogs' OK can be pressed: an entry is selected, or the dialog takes a name as
// typed (Add Unit) and the edit box holds more than blanks.
bool CanConfirm(bool entrySelected, bool acceptTypedName, const std::string& text);

} // namespace vantor
