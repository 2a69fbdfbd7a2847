#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rtl {

// File attributes as the class library numbers them. On this system an entry is hidden
// when its name begins with '.', read-only when the user may not write it, a system file
// when it is neither a regular file nor a directory (a FIFO, a socket, a device).
// faArchive and faNormal are never set; they are here for the attribute masks of code
// written for the class library.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faNormal = 0x80;
constexpr int faSymLink = 0x400;
constexpr int faAnyFile = 0x1FF;

class TFindState;

// One entry found by FindFirst or FindNext, and the listing it came from. The listing is
// closed by FindClose, or when the record goes.
struct TSearchRec {
  TSearchRec();
  ~TSearchRec();
  TSearchRec(TSearchRec&&) noexcept;
  TSearchRec& operator=(TSearchRec&&) noexcept;

  // The entry's name, without its folder.
  std::string Name;
  // For a symbolic link, size, time and faDirectory are those of what it leads to, when it
  // leads anywhere.
  std::int64_t Size = 0;
  int Attr = 0;
  // The modification time, in seconds since the epoch.
  std::int64_t Time = 0;

  std::unique_ptr<TFindState> FindState;
};

// Lists the entries of path's folder (the current one when path names none) whose names
// match path's last part as a mask (MatchesMask; "*.*" matches every name, as it does for
// the class library), and gives the first in searchRec; 0 when one was found, else an
// errno value: ENOENT when none matches, or why the folder cannot be listed. Entries with
// faHidden, faSysFile or faDirectory are passed over unless attributes has those bits;
// "." and ".." are never listed, nor an entry that is gone before it could be looked at.
int FindFirst(const std::string& path, int attributes, TSearchRec& searchRec);
// The next entry of the listing: 0, ENOENT at its end, or the error that ended it.
int FindNext(TSearchRec& searchRec);
void FindClose(TSearchRec& searchRec);

// Which file a path leads to, whatever the path: its device and inode.
struct TFileId {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool operator==(const TFileId&) const = default;
};

// The names of one folder's entries, read in a single pass in the file system's order with
// nothing looked up per entry unless asked. With every attribute allowed, FindFirst and
// FindNext list the same names in the same order; only an entry that goes after the read is
// still named here, where FindFirst, which looks each entry up as it comes to it, would pass
// it over. The names are kept from one Read to the next, so that reading folder after folder
// allocates only for a folder larger than those before it; the buffer the system fills is
// one per thread.
class TFolderNames {
public:
  // Reads folder's entries, "." and ".." left out, in place of those read before. Gives 0,
  // or an errno value: why the folder cannot be listed, with no names (EACCES also for a
  // folder that may be read but not searched, none of whose entries FindFirst can look at),
  // or the error that ended the listing, with the names read before it. With
  // lookUpSubFolders, each entry that is not hidden and whose type the listing leaves open
  // (a link, or a file system that tells no types) is looked up, links followed, while the
  // folder is open: MayBeFolder then tells what it leads to and LinkedFolderId which folder.
  int Read(const std::string& folder, bool lookUpSubFolders = false);

  std::size_t Count() const { return FStarts.size(); }
  // Defined here: a search asks for each name once per extension.
  std::string_view Name(std::size_t i) const {
    const std::size_t end = i + 1 < FStarts.size() ? FStarts[i + 1] - 1 : FText.size() - 1;
    return std::string_view(FText).substr(FStarts[i], end - FStarts[i]);
  }
  // False when the listing told that entry i is neither a folder nor a link, which may lead
  // to one, or when it was looked up and leads to no folder: a search for folders need not
  // look it up.
  bool MayBeFolder(std::size_t i) const;
  // The folder that entry i leads to, where the Read looked it up; none for an entry it did
  // not look up (a folder's own entry among them: FolderId tells that one once it is read).
  std::optional<TFileId> LinkedFolderId(std::size_t i) const;
  // The folder the last Read read, as FolderIdOf tells it: also for one that cannot be
  // listed; none for a path that leads to no folder or to one that cannot be looked at.
  std::optional<TFileId> FolderId() const { return FFolderId; }
  // The bytes its buffers hold, kept for the next Read.
  std::size_t Bytes() const;

private:
  std::string FText; // the names, each ended by a NUL
  std::vector<std::size_t> FStarts;
  std::vector<unsigned char> FTypes;
  std::vector<std::pair<std::size_t, TFileId>> FLinked; // by entry, ascending
  std::optional<TFileId> FFolderId;
};

// The folder that path leads to, links followed; none when it leads to no folder, or to one
// that cannot be looked at.
std::optional<TFileId> FolderIdOf(const std::string& path);

// Whether name matches mask, ignoring ASCII letter case: '*' stands for any run of
// characters, '?' for one character (a UTF-8 sequence counts as one), anything else for
// itself.
bool MatchesMask(std::string_view name, std::string_view mask);

// path as an absolute one, against the current folder, with "." and ".." taken away by the
// names alone (links are not looked at) and repeated delimiters made one; a trailing
// delimiter stays. "" stays "". Raises rtl::Exception for a relative path when the current
// folder cannot be found.
std::string ExpandFileName(const std::string& path);

} // namespace rtl
