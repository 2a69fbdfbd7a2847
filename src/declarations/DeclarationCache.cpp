#include "declarations/DeclarationCache.h"

#include "rtl/FileDescriptor.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace declarations {
namespace {

// Raised by a read past the bytes or of a value out of range: the cache is then dropped.
struct TMalformedCache {};

// The first line of the format; a change to what is stored changes the version.
constexpr std::string_view kCacheHeader = "tolvane declarations 2\n";
constexpr std::size_t kMaxKind = static_cast<std::size_t>(TDeclarationKind::Routine);

// Numbers are written seven bits a byte, the low ones first, the high bit set on every
// byte but the last: most are counts and lines that take one or two bytes.
void PutNumber(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7f) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size());
  out += text;
}

class TCacheBytes {
public:
  explicit TCacheBytes(std::string_view bytes) : FBytes(bytes) {}

  std::uint64_t Number() {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      if (FAt == FBytes.size() || shift > 63)
        throw TMalformedCache{};
      const auto byte = static_cast<unsigned char>(FBytes[FAt++]);
      value |= std::uint64_t{byte & 0x7fu} << shift;
      if ((byte & 0x80) == 0)
        return value;
    }
  }
  // A count of things each at least minSize bytes long, which the bytes left must hold.
  std::size_t Count(std::size_t minSize) {
    const std::uint64_t count = Number();
    if (count > (FBytes.size() - FAt) / minSize)
      throw TMalformedCache{};
    return static_cast<std::size_t>(count);
  }
  std::string Text() { return std::string(TextView()); }
  std::string_view TextView() {
    const std::size_t size = Count(1);
    const std::string_view text = FBytes.substr(FAt, size);
    FAt += size;
    return text;
  }
  bool AtEnd() const { return FAt == FBytes.size(); }
  void Skip(std::size_t count) { FAt += count; }
  std::size_t At() const { return FAt; }

private:
  std::string_view FBytes;
  std::size_t FAt = 0;
};

void PutState(std::string& out, const TFileState& state) {
  PutNumber(out, static_cast<std::uint64_t>(state.Size));
  PutNumber(out, static_cast<std::uint64_t>(state.ModifiedNs));
}

void CheckDeclaration(std::uint64_t kind, std::uint64_t line, std::uint64_t source, std::size_t sources) {
  if (kind > kMaxKind || line == 0 || line > INT32_MAX || source > sources)
    throw TMalformedCache{};
}

// Reads past a unit's declarations, checking each as the full read does; true when one of
// them is the identifier.
bool SkimDeclarations(TCacheBytes& in, std::size_t sources, std::string_view identifier) {
  bool declares = false;
  for (std::size_t count = in.Count(4); count > 0; --count) {
    const std::string_view name = in.TextView();
    const std::uint64_t kind = in.Number();
    const std::uint64_t line = in.Number();
    const std::uint64_t source = in.Number();
    CheckDeclaration(kind, line, source, sources);
    if (!declares && name.size() == identifier.size() && rtl::SameText(name, identifier))
      declares = true;
  }
  return declares;
}

TFileState StateFrom(TCacheBytes& in) {
  TFileState state;
  state.Size = static_cast<std::int64_t>(in.Number());
  state.ModifiedNs = static_cast<std::int64_t>(in.Number());
  return state;
}

// The cache file mapped into memory, read only, where a read would copy its megabytes. The
// file is only ever replaced whole (Save), never written in place, so the mapping stays whole.
class TMappedCache {
public:
  // Null for a file that is missing, not a regular file or empty.
  static std::shared_ptr<const TMappedCache> Open(const std::string& fileName) {
    const rtl::TFileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
      return nullptr;
    const auto size = static_cast<std::size_t>(info.st_size);
    void* const memory = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.Get(), 0);
    if (memory == MAP_FAILED)
      return nullptr;
    return std::shared_ptr<const TMappedCache>(new TMappedCache(memory, size));
  }
  ~TMappedCache() { ::munmap(FMemory, FSize); }
  TMappedCache(const TMappedCache&) = delete;
  TMappedCache& operator=(const TMappedCache&) = delete;

  std::string_view Bytes() const { return {static_cast<const char*>(FMemory), FSize}; }

private:
  TMappedCache(void* memory, std::size_t size) : FMemory(memory), FSize(size) {}
  void* FMemory;
  std::size_t FSize;
};

} // namespace

std::string TDeclarationCache::Encode() const {
  std::string out(kCacheHeader);
  PutNumber(out, FUnits.size());
  for (const auto& [path, unit] : FUnits) {
    PutText(out, path);
    PutState(out, unit.State);
    PutText(out, unit.Declarations->Unit);
    PutNumber(out, unit.Declarations->Sources.size());
    for (std::size_t i = 0; i < unit.Declarations->Sources.size(); ++i) {
      PutText(out, unit.Declarations->Sources[i]);
      PutState(out, unit.SourceStates[i]);
    }
    if (unit.Bytes != nullptr) {
      out += unit.StoredDeclarations;
      continue;
    }
    PutNumber(out, unit.Declarations->Declarations.size());
    for (const TDeclaration& declaration : unit.Declarations->Declarations) {
      PutText(out, declaration.Name);
      PutNumber(out, static_cast<std::uint64_t>(declaration.Kind));
      PutNumber(out, static_cast<std::uint64_t>(static_cast<std::uint32_t>(declaration.Line)));
      PutNumber(out, declaration.Source);
    }
  }
  return out;
}

void TDeclarationCache::Decode(const std::string& bytes, std::string_view identifier) {
  if (identifier.empty()) {
    DecodeKept(bytes, nullptr, identifier);
    return;
  }
  const auto kept = std::make_shared<const std::string>(bytes);
  DecodeKept(*kept, kept, identifier);
}

// kept, when not null, keeps the bytes that units whose declarations stay unread point into.
void TDeclarationCache::DecodeKept(std::string_view bytes, const std::shared_ptr<const void>& kept,
                                   std::string_view identifier) {
  FUnits.clear();
  if (!bytes.starts_with(kCacheHeader))
    return;
  std::unordered_map<std::string, TCachedUnit> units;
  try {
    TCacheBytes in(bytes);
    in.Skip(kCacheHeader.size());
    // The smallest entry: a path, size, time, unit name and two counts, a byte each at least.
    for (std::size_t count = in.Count(6); count > 0; --count) {
      std::string path = in.Text();
      TCachedUnit unit;
      unit.State = StateFrom(in);
      TUnitDeclarations declared;
      declared.Unit = in.Text();
      for (std::size_t sources = in.Count(3); sources > 0; --sources) {
        declared.Sources.push_back(in.Text());
        unit.SourceStates.push_back(StateFrom(in));
      }
      if (kept != nullptr) {
        const std::size_t start = in.At();
        TCacheBytes skim = in;
        if (!SkimDeclarations(skim, declared.Sources.size(), identifier)) {
          unit.StoredDeclarations = bytes.substr(start, skim.At() - start);
          unit.Bytes = kept;
          unit.Declarations = std::make_shared<const TUnitDeclarations>(std::move(declared));
          units[std::move(path)] = std::move(unit);
          in = skim;
          continue;
        }
      }
      const std::size_t declarations = in.Count(4);
      declared.Declarations.reserve(declarations);
      for (std::size_t i = 0; i < declarations; ++i) {
        std::string name = in.Text();
        const std::uint64_t kind = in.Number();
        const std::uint64_t line = in.Number();
        const std::uint64_t source = in.Number();
        CheckDeclaration(kind, line, source, declared.Sources.size());
        declared.Declarations.push_back({std::move(name), static_cast<TDeclarationKind>(kind),
                                         static_cast<std::int32_t>(line), static_cast<std::uint32_t>(source)});
      }
      unit.Declarations = std::make_shared<const TUnitDeclarations>(std::move(declared));
      units[std::move(path)] = std::move(unit);
    }
    if (!in.AtEnd())
      return;
  } catch (const TMalformedCache&) {
    return;
  }
  FUnits = std::move(units);
}

void TDeclarationCache::Load(const std::string& fileName, std::string_view identifier) {
  FUnits.clear();
  try {
    if (identifier.empty()) {
      DecodeKept(rtl::ReadFileBytes(fileName), nullptr, identifier);
      return;
    }
    const std::shared_ptr<const TMappedCache> mapped = TMappedCache::Open(fileName);
    if (mapped != nullptr)
      DecodeKept(mapped->Bytes(), mapped, identifier);
  } catch (const rtl::EFileReadError&) {
    // None yet, or one that cannot be read: the units are read again.
  }
}

void TDeclarationCache::Save(const std::string& fileName) const {
  std::error_code ignored;
  std::filesystem::create_directories(rtl::ExtractFileDir(fileName), ignored);
  rtl::WriteFileAtomically(fileName, Encode());
}

const TCachedUnit* TDeclarationCache::FindUnit(const std::string& path, const TFileState& state) const {
  const auto found = FUnits.find(path);
  return found == FUnits.end() || found->second.State != state ? nullptr : &found->second;
}

const TCachedUnit* TDeclarationCache::Find(const std::string& path, const TFileState& state) const {
  const TCachedUnit* unit = FindUnit(path, state);
  if (unit == nullptr)
    return nullptr;
  const TUnitDeclarations& declarations = *unit->Declarations;
  for (std::size_t i = 0; i < declarations.Sources.size(); ++i) {
    const rtl::TFileStamp stamp = rtl::FileStampOf(declarations.Sources[i]);
    if (!stamp.exists || TFileState{stamp.size, stamp.modifiedNs} != unit->SourceStates[i])
      return nullptr;
  }
  return unit;
}

std::string DefaultDeclarationCacheFile() {
  constexpr const char* kFileName = "/tolvane/declarations.cache";
  // A relative path is ignored, as the XDG base directory rules say, and HOME likewise.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/')
    return std::string(cache) + kFileName;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return std::string(home) + "/.cache" + kFileName;
  if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr && *user->pw_dir == '/')
    return std::string(user->pw_dir) + "/.cache" + kFileName;
  return {};
}

} // namespace declarations
