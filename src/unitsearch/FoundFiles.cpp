/*
 * Feeds a run's files into the name store and answers the front end's questions from it. Even
 * const reads need the lock to themselves, because the store settles waiting entries and reuses
 * scratch text while reading. Clear comes before a run's first AddFile, since it fixes how names
 * are cut.
 */
#include "unitsearch/FoundFiles.h"

namespace vantor {

void TFoundFiles::Clear(bool keepExtension, bool keepLaterFiles) {
  rtl::TCriticalSectionGuard guard(FLock);
  FNames.Clear();
  FUnreadable.clear();
  // Keyed by the store's ids, which start again at 0 once the names are cleared.
  FLaterPaths.clear();
  FKeepExtension = keepExtension;
  FKeepLaterFiles = keepLaterFiles;
}

void TFoundFiles::AddFile(const std::string& fileName, const std::string& folder) {
  rtl::TCriticalSectionGuard guard(FLock);
  std::string_view name = fileName;
  // "a.b.pas" becomes "a.b"; without a dot rfind gives npos and substr keeps the whole name.
  if (!FKeepExtension) name = name.substr(0, name.rfind('.'));
  if (FNames.Add(name, fileName, folder) || !FKeepLaterFiles) return;
  TNameStore::TEntryId id = 0;
  if (FNames.FindId(name, id)) FLaterPaths[id].push_back(folder + fileName);
}

void TFoundFiles::FolderUnreadable(const std::string& folder, int error) {
  rtl::TCriticalSectionGuard guard(FLock);
  FUnreadable.push_back({folder, error});
}

void TFoundFiles::PrepareFilter() {
  rtl::TCriticalSectionGuard guard(FLock);
  FNames.PrepareFilter();
}

int TFoundFiles::Count() const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FNames.Count();
}

// An index holds only until the next add, which may sort a name before it; ids last until Clear.
std::string TFoundFiles::Name(int index) const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FNames.Name(index);
}

std::string TFoundFiles::Path(int index) const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FNames.Path(index);
}

std::vector<TUnreadableFolder> TFoundFiles::UnreadableFolders() const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FUnreadable;
}

void TFoundFiles::List(std::string_view text, bool selectsInnerMatch, TListing& listing) const {
  rtl::TCriticalSectionGuard guard(FLock);
  ListFound(FNames, text, selectsInnerMatch, listing);
}

std::string TFoundFiles::NameOf(TNameStore::TEntryId id) const {
  rtl::TCriticalSectionGuard guard(FLock);
  // Copied under the lock, as a Clear afterwards would free the text the view points to.
  return std::string(FNames.NameOf(id));
}

std::string TFoundFiles::PathOf(TNameStore::TEntryId id) const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FNames.PathOf(id);
}

std::vector<std::string> TFoundFiles::LaterPathsOf(std::string_view name) const {
  rtl::TCriticalSectionGuard guard(FLock);
  TNameStore::TEntryId id = 0;
  if (!FNames.FindId(name, id)) return {};
  const auto later = FLaterPaths.find(id);
  return later == FLaterPaths.end() ? std::vector<std::string>() : later->second;
}

} // namespace vantor
