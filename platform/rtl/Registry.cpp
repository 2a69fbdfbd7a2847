#include "rtl/Registry.h"

#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLockFile>
#include <QSaveFile>
#include <QVariant>

#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

namespace rtl {
namespace {

// How long a writer waits for another one before it gives up.
constexpr int kLockTimeoutMs = 10000;

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string S(const QString& text) { return text.toUtf8().toStdString(); }

// What the hive file holds right now.
struct THive {
  bool valid = true; // a missing file is a valid, empty hive
  QJsonObject root;
  std::string error;
};

THive LoadHive(const std::string& fileName) {
  THive hive;
  QFile file(Q(fileName));
  if (!file.exists()) return hive;
  if (!file.open(QIODevice::ReadOnly)) {
    hive.valid = false;
    hive.error = "Cannot read the registry file \"" + fileName + "\": " + S(file.errorString());
    return hive;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    hive.valid = false;
    hive.error = "The registry file \"" + fileName + "\" is not a valid JSON object (" +
                 (parseError.error != QJsonParseError::NoError ? S(parseError.errorString()) + " at offset " +
                                                                     std::to_string(parseError.offset)
                                                               : std::string("not an object")) +
                 "); it is left as it is";
    return hive;
  }
  hive.root = document.object();
  return hive;
}

// The member's name as the object spells it, found without regard to case; empty if none.
QString MemberName(const QJsonObject& object, const QString& name) {
  if (object.contains(name)) return name;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.key();
  return {};
}

std::optional<QJsonObject> FindKey(const QJsonObject& root, const std::vector<std::string>& path) {
  QJsonObject key = root;
  for (const std::string& part : path) {
    const QString member = MemberName(key, Q(part));
    if (member.isEmpty() || !key.value(member).isObject()) return std::nullopt;
    key = key.value(member).toObject();
  }
  return key;
}

bool IsInt32(const QJsonValue& value) {
  // The parser keeps whole numbers as 64-bit integers, also when written as 5.0 or 1e3.
  if (!value.isDouble() || value.toVariant().typeId() != QMetaType::LongLong) return false;
  const qint64 number = value.toInteger();
  return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
}

TRegDataType TypeOf(const QJsonValue& value) {
  if (value.isString()) return TRegDataType::rdString;
  if (IsInt32(value)) return TRegDataType::rdInteger;
  return TRegDataType::rdUnknown;
}

std::string KeyText(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& part : path) text += "\\" + part;
  return text.empty() ? "\\" : text;
}

// Changes a copy of the key at path (made where missing) and puts it back; false when a
// part of the path is a value, not a key.
bool ChangeKey(QJsonObject& parent, const std::vector<std::string>& path, std::size_t depth,
               const std::function<void(QJsonObject&)>& change) {
  if (depth == path.size()) {
    change(parent);
    return true;
  }
  QString member = MemberName(parent, Q(path[depth]));
  if (member.isEmpty()) member = Q(path[depth]);
  else if (!parent.value(member).isObject()) return false;
  QJsonObject child = parent.value(member).toObject();
  if (!ChangeKey(child, path, depth + 1, change)) return false;
  parent.insert(member, child);
  return true;
}

// One writer of this process at a time; the lock file keeps other processes out.
std::mutex gWriterLock;

// Re-reads the hive under the lock, lets change alter the key at path and writes the hive
// back in one piece. Throws ERegistryException, naming the file, when it cannot.
void ChangeHive(const std::vector<std::string>& path, const std::function<void(QJsonObject&)>& change) {
  const std::string fileName = RegistryHiveFileName();
  const QString folder = QFileInfo(Q(fileName)).path();
  if (!QDir().mkpath(folder))
    throw ERegistryException("Cannot create the registry folder \"" + S(folder) + "\"");

  std::lock_guard<std::mutex> threads(gWriterLock);
  QLockFile lock(Q(fileName) + ".lock");
  if (!lock.tryLock(kLockTimeoutMs))
    throw ERegistryException("Cannot lock the registry file \"" + fileName + "\" (" + fileName +
                             ".lock is held or cannot be made)");

  THive hive = LoadHive(fileName);
  if (!hive.valid) throw ERegistryException(hive.error);
  if (!ChangeKey(hive.root, path, 0, change))
    throw ERegistryException("Cannot open the registry key " + KeyText(path) + " in \"" + fileName +
                             "\": a part of its path is a value");

  QSaveFile out(Q(fileName));
  if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(hive.root).toJson(QJsonDocument::Indented)) < 0 ||
      !out.commit())
    throw ERegistryException("Cannot write the registry file \"" + fileName + "\": " + S(out.errorString()));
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

} // namespace

std::string RegistryHiveFileName() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config != nullptr && *config != '\0') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.config";
  }
  return folder + "/tolvane/registry.json";
}

TRegistry::TRegistry(std::uint32_t access) : FAccess(access) {}

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::vector<std::string> path = (!key.empty() && key.front() == '\\') || !FOpen ? std::vector<std::string>{} : FPath;
  for (std::string& part : SplitKey(key)) path.push_back(std::move(part));
  const bool writable = (FAccess & KEY_WRITE & ~KEY_READ) != 0;
  FLastError.clear();

  const THive hive = LoadHive(RegistryHiveFileName());
  bool found = hive.valid && FindKey(hive.root, path).has_value();
  if (!found && !hive.valid) FLastError = hive.error;
  if (!found && hive.valid && canCreate && writable) {
    try {
      ChangeHive(path, [](QJsonObject&) {});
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
  const THive hive = LoadHive(RegistryHiveFileName());
  return hive.valid && FindKey(hive.root, path).has_value();
}

namespace {

// The open key's value of that name as the file holds it now; undefined when it is gone.
QJsonValue CurrentValue(const std::vector<std::string>& path, const std::string& name) {
  const THive hive = LoadHive(RegistryHiveFileName());
  if (!hive.valid) return QJsonValue(QJsonValue::Undefined);
  const std::optional<QJsonObject> key = FindKey(hive.root, path);
  if (!key) return QJsonValue(QJsonValue::Undefined);
  const QString member = MemberName(*key, Q(name));
  if (member.isEmpty()) return QJsonValue(QJsonValue::Undefined);
  const QJsonValue value = key->value(member);
  return value.isObject() ? QJsonValue(QJsonValue::Undefined) : value; // a sub-key is no value
}

// The member that a value of that name is written to; a sub-key of that name is not
// overwritten.
QString ValueMember(const QJsonObject& key, const std::string& name) {
  const QString member = MemberName(key, Q(name));
  if (member.isEmpty()) return Q(name);
  if (key.value(member).isObject())
    throw ERegistryException("Failed to set data for '" + name + "': a sub-key has that name");
  return member;
}

} // namespace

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
  const THive hive = LoadHive(RegistryHiveFileName());
  const std::optional<QJsonObject> key = hive.valid ? FindKey(hive.root, FPath) : std::nullopt;
  if (!key) return names;
  for (auto it = key->begin(); it != key->end(); ++it)
    if (!it.value().isObject()) names.push_back(S(it.key()));
  return names;
}

std::string TRegistry::ReadString(const std::string& name) const {
  CheckOpen();
  const QJsonValue value = CurrentValue(FPath, name);
  if (value.isUndefined()) return "";
  if (!value.isString()) throw ERegistryException("Invalid data type for '" + name + "': it is not a string");
  return S(value.toString());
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
  ChangeHive(FPath, [&](QJsonObject& key) { key.insert(ValueMember(key, name), Q(value)); });
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  CheckWritable(name);
  ChangeHive(FPath, [&](QJsonObject& key) { key.insert(ValueMember(key, name), static_cast<qint64>(value)); });
}

bool TRegistry::DeleteValue(const std::string& name) {
  CheckWritable(name);
  bool existed = false;
  ChangeHive(FPath, [&](QJsonObject& key) {
    const QString member = MemberName(key, Q(name));
    existed = !member.isEmpty() && !key.value(member).isObject();
    if (existed) key.remove(member);
  });
  return existed;
}

} // namespace rtl
