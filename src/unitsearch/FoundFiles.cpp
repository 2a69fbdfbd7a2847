#include "unitsearch/FoundFiles.h"

namespace vantor {

void TFoundFiles::Clear(bool keepExtension) {
  rtl::TCriticalSectionGuard guard(FLock);
  FNames.Clear();
  FUnreadable.clear();
  FKeepExtension = keepExtension;
}

void TFoundFiles::AddFile(const std::string& fileName, const std::string& folder) {
  rtl::TCriticalSectionGuard guard(FLock);
  std::string_view name = fileName;
  if (!FKeepExtension) name = name.substr(0, name.rfind('.'));
  FNames.Add(name, fileName, folder);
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
  return std::string(FNames.NameOf(id));
}

std::string TFoundFiles::PathOf(TNameStore::TEntryId id) const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FNames.PathOf(id);
}

} // namespace vantor
