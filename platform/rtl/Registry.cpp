#include "rtl/Registry.h"

#include "rtl/Exceptions.h"
#include "rtl/FileLock.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"
#include "rtl/QtStrings.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace rtl {
namespace {

// The text of bytes that are UTF-8 and read back as the same bytes; nothing for others.
std::optional<QString> Utf8Text(const std::string& bytes) {
  // A leading byte order mark is a character of the text, not a mark to drop.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError() || FromQString(text) != bytes) return std::nullopt;
  return text;
}

bool IsUtf8(const std::string& bytes) { return Utf8Text(bytes).has_value(); }

// Key and value names are the file's member names, JSON text: a name that is not UTF-8
// would be spelled with U+FFFD in place of its odd bytes and meet every other name spelled
// so, and no such name is ever found or written.
bool AllNamesUtf8(const std::vector<std::string>& names) {
  return std::all_of(names.begin(), names.end(), [](const std::string& name) { return IsUtf8(name); });
}

// A key as the file holds it, with its members found by name without regard to case.
class TKey {
public:
  explicit TKey(QJsonObject members = {}) : FMembers(std::move(members)) {
    for (auto it = FMembers.constBegin(); it != FMembers.constEnd(); ++it) {
      FSpellings.emplace(it.key().toCaseFolded(), it.key()); // the first spelling wins
      if (it.value().isObject()) FSubKeys.emplace(it.key(), std::make_unique<const TKey>(it.value().toObject()));
    }
  }

  const QJsonObject& Members() const { return FMembers; }

  // The member's name as the key spells it: the name itself when a member is spelled so,
  // else the first one that differs from it only in case; empty when there is none.
  QString MemberName(const QString& name) const {
    if (FMembers.contains(name)) return name;
    const auto it = FSpellings.find(name.toCaseFolded());
    return it != FSpellings.end() ? it->second : QString();
  }

  // The sub-key of that name; null when there is none, also when a value has the name.
  const TKey* SubKey(const QString& name) const {
    const auto it = FSubKeys.find(MemberName(name));
    return it != FSubKeys.end() ? it->second.get() : nullptr;
  }

  // The value of that name; undefined when there is none, also when a sub-key has the name.
  QJsonValue Value(const QString& name) const {
    const QString member = MemberName(name);
    if (member.isEmpty() || FSubKeys.count(member) != 0) return QJsonValue(QJsonValue::Undefined);
    return FMembers.value(member);
  }

  static const TKey& Empty() {
    static const TKey empty;
    return empty;
  }

private:
  QJsonObject FMembers;
  std::unordered_map<QString, QString> FSpellings;
  std::unordered_map<QString, std::unique_ptr<const TKey>> FSubKeys;
};

// What the hive file held when it was read.
struct THive {
  bool valid = true; // a missing file is a valid, empty hive
  std::string error;
  TKey root;
};

std::shared_ptr<const THive> ParseHive(const std::string& fileName, const std::string& bytes) {
  QJsonParseError parseError;
  QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &parseError);
  if (parseError.error == QJsonParseError::NoError && document.isObject())
    return std::make_shared<const THive>(THive{true, "", TKey(document.object())});
  return std::make_shared<const THive>(THive{
      false,
      "The registry file \"" + fileName + "\" is not a valid JSON object (" +
          (parseError.error != QJsonParseError::NoError
               ? FromQString(parseError.errorString()) + " at offset " + std::to_string(parseError.offset)
               : std::string("not an object")) +
          "); it is left as it is",
      TKey()});
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The last hive read, parsed, and reused while the file's stamp says it is unchanged. A
// change within a tick of the clock that stamps files can leave the stamp as it was, so a
// stamp that was that recent when the file was read proves nothing: the file is read again
// and its bytes compared, and only the parse is saved.
class THiveCache {
public:
  std::shared_ptr<const THive> Load(const std::string& fileName) {
    static const auto empty = std::make_shared<const THive>();
    const TFileStamp stamp = FileStampOf(fileName);
    if (!stamp.exists && !IsLink(fileName)) return empty;
    const std::lock_guard<std::mutex> guard(FMutex);
    if (FHive != nullptr && FTrusted && FFileName == fileName && FStamp == stamp) return FHive;

    const std::int64_t readAt = NowNs();
    TFileStamp readStamp;
    std::string bytes;
    try {
      bytes = ReadFileBytes(fileName, readStamp);
    } catch (const Exception& e) {
      if (!FileStampOf(fileName).exists && !IsLink(fileName)) return empty; // removed since the first look
      return std::make_shared<const THive>(THive{false, e.Message(), TKey()});
    }
    if (FHive == nullptr || FFileName != fileName || FBytes != bytes) {
      FHive = ParseHive(fileName, bytes);
      FFileName = fileName;
      FBytes = std::move(bytes);
    }
    FStamp = readStamp;
    FTrusted = readStamp.changedNs + kStampTickNs < readAt;
    return FHive;
  }

private:
  // A link that leads to no file is a hive that cannot be read, not one that is not there:
  // no write replaces it either.
  static bool IsLink(const std::string& fileName) {
    struct stat info {};
    return ::lstat(fileName.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }

  // Comfortably more than the coarse clock's tick (1 to 10 ms) that file times are taken from.
  static constexpr std::int64_t kStampTickNs = 100'000'000;

  std::mutex FMutex;
  std::string FFileName;
  TFileStamp FStamp;
  bool FTrusted = false;
  std::string FBytes;
  std::shared_ptr<const THive> FHive;
};

THiveCache gHives;

// Without a place for the hive, there is a hive that cannot be read, whose reads find
// nothing and whose writes fail with the reason.
std::shared_ptr<const THive> LoadHive() {
  try {
    return gHives.Load(RegistryHiveFileName());
  } catch (const ERegistryException& e) {
    return std::make_shared<const THive>(THive{false, e.Message(), TKey()});
  }
}

const TKey* FindKey(const THive& hive, const std::vector<std::string>& path) {
  if (!hive.valid) return nullptr;
  const TKey* key = &hive.root;
  for (const std::string& part : path)
    if ((key = key->SubKey(ToQString(part))) == nullptr) return nullptr;
  return key;
}

// Strings are bytes. Those that are UTF-8 are stored as JSON strings; the others as an array
// of one string, their base64, a form no other value takes.
QJsonValue StoredString(const std::string& bytes) {
  if (std::optional<QString> text = Utf8Text(bytes)) return *text;
  return QJsonArray{QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64())};
}

std::optional<std::string> StringOf(const QJsonValue& value) {
  if (value.isString()) return FromQString(value.toString());
  if (!value.isArray()) return std::nullopt;
  const QJsonArray array = value.toArray();
  if (array.size() != 1 || !array.first().isString()) return std::nullopt;
  // Anything but the base64 alphabet, a character beyond Latin-1 too (made '?'), is refused.
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(array.first().toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
  return decoded.decoded.toStdString();
}

bool IsInt32(const QJsonValue& value) {
  // The parser keeps whole numbers as 64-bit integers, also when written as 5.0 or 1e3.
  if (!value.isDouble() || value.toVariant().typeId() != QMetaType::LongLong) return false;
  const qint64 number = value.toInteger();
  return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
}

TRegDataType TypeOf(const QJsonValue& value) {
  if (StringOf(value)) return TRegDataType::rdString;
  if (IsInt32(value)) return TRegDataType::rdInteger;
  return TRegDataType::rdUnknown;
}

std::string KeyText(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& part : path) text += "\\" + part;
  return text.empty() ? "\\" : text;
}

// The change that a write makes to the members of its key, given the key as it was.
using TKeyChange = std::function<void(QJsonObject& members, const TKey& before)>;

// Changes a copy of the key at path (made where missing) and puts it back; false when a
// part of the path is a value, not a key. before is the parent as the file holds it.
bool ChangeKey(QJsonObject& parent, const TKey& before, const std::vector<std::string>& path, std::size_t depth,
               const TKeyChange& change) {
  if (depth == path.size()) {
    change(parent, before);
    return true;
  }
  const QString part = ToQString(path[depth]);
  QString member = before.MemberName(part);
  const TKey* child = before.SubKey(part);
  if (member.isEmpty()) member = part;
  else if (child == nullptr) return false;
  QJsonObject object = parent.value(member).toObject();
  if (!ChangeKey(object, child != nullptr ? *child : TKey::Empty(), path, depth + 1, change)) return false;
  parent.insert(member, object);
  return true;
}

// The message of a key that cannot be made because a part of its path is a value.
std::string ValueInThePath(const std::vector<std::string>& path, const std::string& fileName) {
  return "Cannot open the registry key " + KeyText(path) + " in \"" + fileName + "\": a part of its path is a value";
}

// Whether a part of path, or the key itself, is a value, so that the key cannot be made.
bool ValueInThePath(const TKey& root, const std::vector<std::string>& path) {
  const TKey* key = &root;
  for (const std::string& part : path) {
    const QString name = ToQString(part);
    const TKey* child = key->SubKey(name);
    if (child == nullptr) return !key->MemberName(name).isEmpty();
    key = child;
  }
  return false;
}

// Makes the folder that holds the hive file; ERegistryException when it cannot.
void MakeHiveFolder(const std::string& fileName) {
  const QString folder = QFileInfo(ToQString(fileName)).path();
  if (!QDir().mkpath(folder))
    throw ERegistryException("Cannot create the registry folder \"" + FromQString(folder) + "\"");
}

// One writer of this process at a time; the lock file keeps other processes out.
std::mutex gWriterLock;

// Re-reads the hive under the lock, lets change alter the key at path and writes the hive
// back in one piece. A missing key is made when makeKey is true, else nothing is changed;
// a change that leaves every member as it was writes nothing, so the file keeps its bytes.
// Throws ERegistryException, naming the file, when it cannot; the file is then as it was.
void ChangeHive(const std::vector<std::string>& path, const TKeyChange& change, bool makeKey = true) {
  const std::string fileName = RegistryHiveFileName();
  MakeHiveFolder(fileName);

  const std::lock_guard<std::mutex> threads(gWriterLock);
  // Waiters on a flock are woken as it is released, so no writer backs off and falls behind.
  // The lock file stays: a flock ends with its process, so no lock is ever stale.
  std::optional<TFileLock> lock;
  try {
    lock.emplace(fileName + ".lock", true);
  } catch (const Exception& e) {
    throw ERegistryException("Cannot lock the registry file \"" + fileName + "\": " + e.Message());
  }

  const std::shared_ptr<const THive> hive = gHives.Load(fileName);
  if (!hive->valid) throw ERegistryException(hive->error);
  if (!makeKey && FindKey(*hive, path) == nullptr) return;
  QJsonObject root = hive->root.Members();
  if (!ChangeKey(root, hive->root, path, 0, change)) throw ERegistryException(ValueInThePath(path, fileName));
  if (root == hive->root.Members()) return;
  QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Indented);
  // The parser drops a U+FEFF that starts a string, as if it marked the byte order; written
  // as an escape, it stays.
  json.replace("\xEF\xBB\xBF", "\\ufeff");
  try {
    WriteFileAtomically(fileName, json.toStdString());
  } catch (const EFileWriteError& e) {
    throw ERegistryException(e.Message() + "; the registry is left as it was");
  }
}

std::vector<std::string> SplitKey(const std::string& key) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : key) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The open key's value of that name as the file holds it now; undefined when it is gone.
QJsonValue CurrentValue(const std::vector<std::string>& path, const std::string& name) {
  if (!IsUtf8(name)) return QJsonValue(QJsonValue::Undefined);
  const std::shared_ptr<const THive> hive = LoadHive();
  const TKey* key = FindKey(*hive, path);
  return key != nullptr ? key->Value(ToQString(name)) : QJsonValue(QJsonValue::Undefined);
}

// The member that a value of that name is written to; a sub-key of that name is not
// overwritten.
QString ValueMember(const TKey& key, const std::string& name) {
  if (!IsUtf8(name)) throw ERegistryException("Failed to set data for '" + name + "': a value name must be UTF-8 text");
  const QString member = key.MemberName(ToQString(name));
  if (member.isEmpty()) return ToQString(name);
  if (key.SubKey(member) != nullptr)
    throw ERegistryException("Failed to set data for '" + name + "': a sub-key has that name");
  return member;
}

} // namespace

std::string RegistryHiveFileName() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative path is ignored, as the XDG base directory rules say: it would name
  // another hive in every working folder. The same holds for HOME, where the user database
  // then tells the home folder.
  if (config != nullptr && *config == '/') return std::string(config) + "/tolvane/registry.json";
  std::string home;
  if (const char* fromEnvironment = std::getenv("HOME"); fromEnvironment != nullptr && *fromEnvironment == '/')
    home = fromEnvironment;
  else if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr && *user->pw_dir == '/')
    home = user->pw_dir;
  else
    throw ERegistryException("Cannot tell where the settings are kept: HOME is not an absolute path and the user "
                             "has no home folder");
  return home + "/.config/tolvane/registry.json";
}

TRegistry::TRegistry(std::uint32_t access) : FAccess(access) {}

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::vector<std::string> path = (!key.empty() && key.front() == '\\') || !FOpen ? std::vector<std::string>{} : FPath;
  for (std::string& part : SplitKey(key)) path.push_back(std::move(part));
  const bool writable = (FAccess & KEY_WRITE & ~KEY_READ) != 0;
  FLastError.clear();
  if (!AllNamesUtf8(path)) {
    FLastError = "Cannot open the registry key " + KeyText(path) + ": a key name must be UTF-8 text";
    return false;
  }

  const std::shared_ptr<const THive> hive = LoadHive();
  bool found = FindKey(*hive, path) != nullptr;
  if (!found && !hive->valid) FLastError = hive->error;
  if (!found && hive->valid && canCreate && writable) {
    // The key is made by the first write to it, in the same change of the file: a write
    // that fails then leaves the file as it was, with no key made before the failure.
    try {
      const std::string fileName = RegistryHiveFileName();
      if (ValueInThePath(hive->root, path)) throw ERegistryException(ValueInThePath(path, fileName));
      MakeHiveFolder(fileName);
      found = true;
    } catch (const ERegistryException& e) {
      FLastError = e.Message();
    }
  }
  if (!found) {
    if (FLastError.empty()) FLastError = "The registry key " + KeyText(path) + " does not exist";
    return false;
  }
  CloseKey();
  FPath = std::move(path);
  FOpen = true;
  FWritable = writable;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  FAccess = KEY_READ;
  return OpenKey(key, false);
}

void TRegistry::CloseKey() {
  FOpen = false;
  FWritable = false;
  FPath.clear();
}

std::string TRegistry::CurrentPath() const {
  const std::string text = FOpen ? KeyText(FPath) : "";
  return text.size() > 1 ? text.substr(1) : "";
}

bool TRegistry::KeyExists(const std::string& key) const {
  std::vector<std::string> path = (!key.empty() && key.front() == '\\') || !FOpen ? std::vector<std::string>{} : FPath;
  for (std::string& part : SplitKey(key)) path.push_back(std::move(part));
  return AllNamesUtf8(path) && FindKey(*LoadHive(), path) != nullptr;
}

void TRegistry::CheckOpen() const {
  if (!FOpen) throw ERegistryException("No registry key is open");
}

void TRegistry::CheckWritable(const std::string& name) const {
  if (!FOpen || !FWritable)
    throw ERegistryException("Failed to set data for '" + name + "': " +
                             (FLastError.empty() ? std::string("no registry key is open for writing") : FLastError));
}

bool TRegistry::ValueExists(const std::string& name) const {
  return FOpen && !CurrentValue(FPath, name).isUndefined();
}

TRegDataType TRegistry::GetDataType(const std::string& name) const {
  CheckOpen();
  return TypeOf(CurrentValue(FPath, name));
}

std::vector<std::string> TRegistry::GetValueNames() const {
  CheckOpen();
  std::vector<std::string> names;
  const std::shared_ptr<const THive> hive = LoadHive();
  const TKey* key = FindKey(*hive, FPath);
  if (key == nullptr) return names;
  for (auto it = key->Members().constBegin(); it != key->Members().constEnd(); ++it)
    if (!it.value().isObject()) names.push_back(FromQString(it.key()));
  return names;
}

std::string TRegistry::ReadString(const std::string& name) const {
  CheckOpen();
  const QJsonValue value = CurrentValue(FPath, name);
  if (value.isUndefined()) return "";
  const std::optional<std::string> text = StringOf(value);
  if (!text) throw ERegistryException("Invalid data type for '" + name + "': it is not a string");
  return *text;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
  CheckOpen();
  const QJsonValue value = CurrentValue(FPath, name);
  if (value.isUndefined()) throw ERegistryException("The registry value '" + name + "' does not exist");
  if (!IsInt32(value))
    throw ERegistryException("Invalid data type for '" + name + "': it is not a 32-bit integer");
  return static_cast<std::int32_t>(value.toInteger());
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  CheckWritable(name);
  ChangeHive(FPath, [&](QJsonObject& members, const TKey& key) { members.insert(ValueMember(key, name), StoredString(value)); });
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  CheckWritable(name);
  ChangeHive(FPath, [&](QJsonObject& members, const TKey& key) {
    members.insert(ValueMember(key, name), static_cast<qint64>(value));
  });
}

bool TRegistry::DeleteValue(const std::string& name) {
  CheckWritable(name);
  if (!IsUtf8(name)) return false;
  bool existed = false;
  ChangeHive(FPath, [&](QJsonObject& members, const TKey& key) {
    const QString member = key.MemberName(ToQString(name));
    existed = !member.isEmpty() && key.SubKey(member) == nullptr;
    if (existed) members.remove(member);
  }, false);
  return existed;
}

} // namespace rtl
