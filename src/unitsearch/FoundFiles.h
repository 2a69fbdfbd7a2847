#pragma once

#include "rtl/SyncObjs.h"
#include "unitsearch/NameStore.h"
#include "unitsearch/SearchListing.h"
#include "unitsearch/SearchRun.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantor {

// What a search has found: each name listed with the file it was found as, the first file
// of a name winning (names that differ only in ASCII case are one), and the folders it
// could not read. A run adds from its own thread while the front end reads, so every member
// takes the one lock.
class TFoundFiles : public TSearchSink {
public:
  // Empties it for a new run, whose files are listed by their names with their extensions or
  // without them (the last one dropped). keepLaterFiles keeps, beside the list, every file
  // found under a name after the one listed (LaterPathsOf); the dialogs keep none.
  void Clear(bool keepExtension, bool keepLaterFiles = false);

  void AddFile(const std::string& fileName, const std::string& folder) override;
  void FolderUnreadable(const std::string& folder, int error) override;
  // Readies the listing for the files added, as a run does once it has found them all, so
  // that the next keystroke pays only for its own filter.
  void PrepareFilter();

  // In store order, index 0..Count()-1: the name listed and the full path of its file.
  int Count() const;
  std::string Name(int index) const;
  std::string Path(int index) const;
  // In the order the run came to them.
  std::vector<TUnreadableFolder> UnreadableFolders() const;

  // What the list shows for text (ListFound), into listing.
  void List(std::string_view text, bool selectsInnerMatch, TListing& listing) const;
  // A listed entry's name and the full path of its file.
  std::string NameOf(TNameStore::TEntryId id) const;
  std::string PathOf(TNameStore::TEntryId id) const;
  // The full paths of the files found under a listed name (ASCII case ignored) after the one
  // listed, in the order the run came to them; none unless the run kept them (Clear).
  std::vector<std::string> LaterPathsOf(std::string_view name) const;

private:
  mutable rtl::TCriticalSection FLock;
  TNameStore FNames;
  std::vector<TUnreadableFolder> FUnreadable;
  bool FKeepExtension = true;
  bool FKeepLaterFiles = false;
  // Only the names found more than once, so a run that keeps them pays nothing for the rest.
  std::unordered_map<TNameStore::TEntryId, std::vector<std::string>> FLaterPaths;
};

} // namespace vantor
