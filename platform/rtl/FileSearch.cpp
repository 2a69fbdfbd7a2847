#include "rtl/FileSearch.h"

#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace rtl {

// An open listing: the folder, the mask its names must match and the attributes that pass
// an entry over.
class TFindState {
public:
  TFindState(DIR* folder, std::string mask, int excludedAttributes)
      : FFolder(folder), FMask(std::move(mask)), FExcluded(excludedAttributes) {}
  ~TFindState() { ::closedir(FFolder); }
  TFindState(const TFindState&) = delete;
  TFindState& operator=(const TFindState&) = delete;

  int Next(TSearchRec& searchRec);

private:
  int AttributesOf(const char* name, struct stat& info) const;

  DIR* FFolder;
  std::string FMask;
  int FExcluded;
};

namespace {

// Compares one whole character from each side. Only ASCII letters are folded, so "É" and "é"
// differ by their bytes.
bool SameChar(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (AsciiLowerChar(a[k]) != AsciiLowerChar(b[k])) return false;
  }
  return true;
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

// Expects info as read without following links, and leaves it holding the target's data when a
// link leads somewhere; Next then takes size and time from it. A link that leads nowhere keeps its
// own data and gets neither faDirectory nor faSysFile.
int TFindState::AttributesOf(const char* name, struct stat& info) const {
  const int folder = ::dirfd(FFolder);
  int attributes = 0;
  if (S_ISLNK(info.st_mode)) {
    attributes |= faSymLink;
    struct stat target {};
    if (::fstatat(folder, name, &target, 0) == 0) info = target;
  }
  if (S_ISDIR(info.st_mode)) {
    attributes |= faDirectory;
  } else if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    attributes |= faSysFile;
  }
  if (name[0] == '.') attributes |= faHidden;
  if (::faccessat(folder, name, W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS)) attributes |= faReadOnly;
  return attributes;
}

int TFindState::Next(TSearchRec& searchRec) {
  for (;;) {
    // readdir gives null both at the end and on an error, and sets errno only for an error, so
    // errno must be zero beforehand.
    errno = 0;
    const dirent* entry = ::readdir(FFolder);
    if (entry == nullptr) return errno != 0 ? errno : ENOENT;
    const char* name = entry->d_name;
    // The name is matched before anything is looked up, so that a listing costs one system
    // call per entry that does not match.
    if (IsDotOrDotDot(name) || !MatchesMask(name, FMask)) continue;
    // A folder known as such from readdir would be dropped after the look-up anyway. Links and
    // entries of unknown type go on, since only the look-up tells whether they lead to a folder.
    if (entry->d_type == DT_DIR && (FExcluded & faDirectory) != 0) continue;
    struct stat info {};
    // Failing here, the entry went after readdir, or cannot be looked at and so not opened.
    if (::fstatat(::dirfd(FFolder), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const int attributes = AttributesOf(name, info);
    if ((attributes & FExcluded) != 0) continue;
    searchRec.Name = name;
    searchRec.Size = static_cast<std::int64_t>(info.st_size);
    searchRec.Attr = attributes;
    searchRec.Time = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    return 0;
  }
}

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;
TSearchRec::TSearchRec(TSearchRec&&) noexcept = default;
TSearchRec& TSearchRec::operator=(TSearchRec&&) noexcept = default;

int FindFirst(const std::string& path, int attributes, TSearchRec& searchRec) {
  FindClose(searchRec);
  const std::size_t delim = path.rfind(PathDelim);
  std::string folder = delim == std::string::npos ? "." : path.substr(0, delim == 0 ? 1 : delim);
  std::string mask = path.substr(delim == std::string::npos ? 0 : delim + 1);
  if (mask == "*.*") mask = "*";
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return errno;
  // Only these three bits can shut an entry out: faDirectory alone in attributes leaves 0x16 &
  // ~0x10 = 0x06, so hidden and system files are passed over. Being read-only or a link never
  // drops an entry.
  searchRec.FindState = std::make_unique<TFindState>(listing, std::move(mask), (faHidden | faSysFile | faDirectory) & ~attributes);
  const int result = FindNext(searchRec);
  if (result != 0) FindClose(searchRec);
  return result;
}

int FindNext(TSearchRec& searchRec) {
  if (!searchRec.FindState) return EBADF;
  return searchRec.FindState->Next(searchRec);
}

void FindClose(TSearchRec& searchRec) { searchRec.FindState.reset(); }

namespace {

// The buffer getdents64 fills. One per thread, kept from folder to folder, large enough that
// a folder of a few thousand entries takes one call besides the one that tells its end.
constexpr std::size_t kListingBufferSize = 64 * 1024;

// An entry as getdents64 gives it.
struct TLinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// An entry's type once it was looked up: values no listing gives.
constexpr unsigned char kLookedUpFolder = 0xF0;
constexpr unsigned char kLookedUpOther = 0xF1;

TFileId IdOf(const struct stat& info) {
  return TFileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Closes a folder's descriptor on every way out of a read.
class TOpenFolder {
public:
  explicit TOpenFolder(int fd) : FFd(fd) {}
  ~TOpenFolder() {
    if (FFd >= 0) ::close(FFd);
  }
  TOpenFolder(const TOpenFolder&) = delete;
  TOpenFolder& operator=(const TOpenFolder&) = delete;
  int Fd() const { return FFd; }

private:
  int FFd;
};

} // namespace

int TFolderNames::Read(const std::string& folder, bool lookUpSubFolders) {
  FText.clear();
  FStarts.clear();
  FTypes.clear();
  FLinked.clear();
  FFolderId.reset();
  const char* path = folder.empty() ? "." : folder.c_str();
  const TOpenFolder listing(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing.Fd() < 0) {
    const int error = errno;
    // A folder that may not be read is still one that the search came to.
    FFolderId = FolderIdOf(path);
    return error;
  }
  // The folder's identity is that of the opened folder, not the number its parent's entry
  // gives: at a mount point the entry holds the covered folder's inode and the parent's
  // device, and on an overlay file system an entry's d_ino need not be the st_ino of the
  // folder it names. One fstat per folder is exact everywhere.
  struct stat info {};
  if (::fstat(listing.Fd(), &info) != 0) return errno;
  FFolderId = IdOf(info);
  // FindFirst looks up every entry it lists, which needs the right to search the folder as
  // well as to read it; one check here stands for those look-ups.
  if (::faccessat(listing.Fd(), ".", X_OK, AT_EACCESS) != 0) return errno;

  thread_local const std::unique_ptr<char[]> buffer(new char[kListingBufferSize]);
  for (;;) {
    const long filled = ::syscall(SYS_getdents64, listing.Fd(), buffer.get(), kListingBufferSize);
    if (filled < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (filled == 0) break;
    for (long at = 0; at < filled;) {
      const auto* entry = reinterpret_cast<const TLinuxDirent64*>(buffer.get() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (IsDotOrDotDot(name)) continue;
      unsigned char type = entry->d_type;
      if (lookUpSubFolders && (type == DT_LNK || type == DT_UNKNOWN) && name[0] != '.') {
        struct stat target {};
        if (::fstatat(listing.Fd(), name, &target, 0) == 0 && S_ISDIR(target.st_mode)) {
          type = kLookedUpFolder;
          FLinked.emplace_back(FStarts.size(), IdOf(target));
        } else {
          type = kLookedUpOther;
        }
      }
      FStarts.push_back(FText.size());
      FText.append(name);
      FText.push_back('\0');
      FTypes.push_back(type);
    }
  }
  return 0;
}

std::size_t TFolderNames::Bytes() const {
  return FText.capacity() + FStarts.capacity() * sizeof(std::size_t) + FTypes.capacity() +
         FLinked.capacity() * sizeof(FLinked[0]);
}

bool TFolderNames::MayBeFolder(std::size_t i) const {
  const unsigned char type = FTypes[i];
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN || type == kLookedUpFolder;
}

std::optional<TFileId> TFolderNames::LinkedFolderId(std::size_t i) const {
  if (FTypes[i] != kLookedUpFolder) return std::nullopt;
  const auto found = std::lower_bound(FLinked.begin(), FLinked.end(), i,
                                      [](const std::pair<std::size_t, TFileId>& e, std::size_t k) { return e.first < k; });
  return found->second;
}

std::optional<TFileId> FolderIdOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return IdOf(info);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Walks both once; on a mismatch after a '*', the '*' takes one more character and the
  // rest of the mask is tried again from there. Only the last '*' is ever taken back: what
  // an earlier one took, the later one could take as well.
  std::size_t n = 0, m = 0;
  // starMask is the mask position after the last '*', starName where that star's run ends in name.
  // For "aab" against "*ab", the first 'a' matches, the second fails against 'b', so starName
  // moves from 0 to 1 and "ab" then matches.
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = ++m;
      starName = n;
      continue;
    }
    if (m < mask.size()) {
      const std::size_t nameLength = Utf8CharLength(name, n);
      if (mask[m] == '?') {
        n += nameLength;
        ++m;
        continue;
      }
      const std::size_t maskLength = Utf8CharLength(mask, m);
      if (SameChar(name.substr(n, nameLength), mask.substr(m, maskLength))) {
        n += nameLength;
        m += maskLength;
        continue;
      }
    }
    if (starMask == std::string_view::npos) return false;
    starName += Utf8CharLength(name, starName);
    n = starName;
    m = starMask;
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return path;
  std::string whole;
  if (path[0] != PathDelim) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) throw Exception("Cannot expand \"" + path + "\": the current folder cannot be found (" + error.message() + ")");
    whole = current.string() + PathDelim;
  }
  whole += path;

  std::vector<std::string_view> names;
  const std::string_view text(whole);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(PathDelim, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view name = text.substr(start, end - start);
    if (name == "..") {
      // At the root ".." has nothing to take away and is dropped, so "/../a" becomes "/a".
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }

  std::string result;
  for (const std::string_view name : names) {
    result += PathDelim;
    result += name;
  }
  // When every name was taken away the root is left. The single test keeps "/a/../" at one
  // delimiter.
  if (result.empty() || path.back() == PathDelim) result += PathDelim;
  return result;
}

} // namespace rtl
