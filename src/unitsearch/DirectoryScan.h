#pragma once

#include "rtl/FileSearch.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vantor {

// Finds the entries of a folder whose names end with one of a list of extensions, exactly
// as listing the folder once per extension with FindFirst(folder + "*" + extension) and every
// attribute allowed would: extension by extension in the order given, each one's names in
// the file system's order, a name that ends with two of the extensions once for each.
// Folders, hidden names, links (dangling ones too), FIFOs and sockets are found when their
// names match, as FindFirst finds them. The folder is read once, names only, and nothing is
// looked up per entry; so a name whose entry goes while the folder is handed out is still
// found, where FindFirst would pass it over.
//
// One scanner serves a whole search and keeps its buffers from folder to folder. It is not
// re-entrant: found must not scan with the same scanner.
class TFolderScanner {
public:
  // Reads folder (a path ending with '/'; "" is the current folder) and calls found(name)
  // for each match, name without the folder and valid until found returns. After each
  // match, and after every 64 names looked at without one, stopRequested() is asked; when it
  // says true the scan ends there and Scan gives true. A folder that does not exist or
  // cannot be read gives no match and false.
  // Extensions (".pas") are compared without regard to ASCII case; a '*' or '?' in one is
  // a mask character, as it is for FindFirst.
  bool Scan(const std::string& folder, const std::vector<std::string>& extensions,
            const std::function<bool()>& stopRequested, const std::function<void(const std::string& name)>& found);
  // The same over the names of a folder read already, and why that read ended (readError,
  // an errno value or 0), which ReadError gives after it; Names stays as it was.
  bool Scan(const rtl::TFolderNames& names, int readError, const std::vector<std::string>& extensions,
            const std::function<bool()>& stopRequested, const std::function<void(const std::string& name)>& found);
  // Why the folder of the last Scan could not be read, or not to its end: an errno value
  // (ENOENT for one that does not exist, EACCES for one the user may not read), or 0.
  int ReadError() const { return FReadError; }
  // The names of the folder of the last Scan, as read, until the next Scan.
  const rtl::TFolderNames& Names() const { return FNames; }

private:
  rtl::TFolderNames FNames;
  int FReadError = 0;
  std::string FName;
  std::string FMask;
  std::string FFolded; // a plain extension in lower case
};

// The folders that one search has entered, by device and inode, so that a folder reached
// again (through a link, a link cycle, a bind mount) is read once: the first path that
// enters it keeps it.
//
// The contract: each folder the search reads is entered once, before it is read, and a
// folder whose entering gives false is neither read nor descended into. The caller enters
// the search's root folders itself; AppendSubFolders enters the sub-folders it queues, so
// that the queue never holds a folder twice. Memory grows by one entry per folder entered.
class TVisitedFolders {
public:
  // True the first time the folder that folder leads to (links followed) is entered, false
  // after that. False as well for a path that leads to no folder, or to one that cannot be
  // looked at (gone, or a folder on the way that may not be searched): such a folder gives
  // no names, and entering it later, once it is there, still works.
  bool Enter(const std::string& folder);
  // The same for a folder whose identity is known already.
  bool Enter(const rtl::TFileId& id);
  // Whether the folder that folder leads to has been entered; false for a path that leads to
  // no folder, or to one that cannot be looked at.
  bool Holds(const std::string& folder) const;
  bool Holds(const rtl::TFileId& id) const;
  std::size_t Count() const { return FCount; }
  void Clear();

private:
  // Open addressing over the identities themselves, 16 bytes a slot, at most seven tenths
  // full: a search of millions of folders keeps no node per folder. {0, 0}, which names no
  // folder on any file system, marks a free slot.
  std::size_t SlotOf(const rtl::TFileId& id) const;
  void Grow();
  std::vector<rtl::TFileId> FSlots;
  std::size_t FCount = 0;
  bool FHoldsZero = false;
};

// The order in which AppendSubFolders takes a folder's entries.
enum class TEntryOrder {
  kFileSystem, // as FindFirst lists them
  kNameBytes,  // by their names' bytes, unsigned: the same on every machine
};

// Appends folder + name + "/" to queue for each sub-folder of folder (a path ending with
// '/') that visited enters, in the order asked: the entries FindFirst(folder + "*.*",
// faDirectory) lists that are folders, so hidden names (".git") are passed over, and a link
// that leads to a folder counts as one. Each may be looked up, so after every 64 entries
// stopRequested() is asked, when given; when it says true the appending ends there, with
// the sub-folders queued until then, and the call gives true. readError, when given, takes
// why folder could not be listed (an errno value, as TFolderScanner::ReadError), or 0.
bool AppendSubFolders(const std::string& folder, TVisitedFolders& visited, std::deque<std::string>& queue,
                      const std::function<bool()>& stopRequested = nullptr,
                      TEntryOrder order = TEntryOrder::kFileSystem, int* readError = nullptr);
// The same from the names of folder as read already (a scanner's Names), so that a descent
// lists each folder once.
bool AppendSubFolders(const std::string& folder, const rtl::TFolderNames& names, TVisitedFolders& visited,
                      std::deque<std::string>& queue, const std::function<bool()>& stopRequested, TEntryOrder order);

} // namespace vantor
