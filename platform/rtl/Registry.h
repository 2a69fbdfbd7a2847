#pragma once

#include "rtl/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {

// Access rights, with the values of the registry they stand in for.
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;
inline constexpr std::uint32_t KEY_READ_WRITE = KEY_READ | KEY_WRITE; // 0x2001F
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

enum class TRegDataType { rdUnknown, rdString, rdInteger };

// The file that holds the current user's hive: $XDG_CONFIG_HOME/tolvane/registry.json, with
// ~/.config in place of XDG_CONFIG_HOME when that is unset, empty or not an absolute path;
// the home folder is HOME when that is absolute, else the user's in the user database.
// ERegistryException when neither tells one.
std::string RegistryHiveFileName();

// The current user's registry, kept in one JSON file (RegistryHiveFileName). A key is a
// JSON object and its path the chain of objects from the top, so the key
// "\Software\Corvale\Vantor" is {"Software":{"Corvale":{"Vantor":{...}}}}. Inside a key,
// an object member is a sub-key and any other member a value:
// - a string value is a JSON string when its bytes are UTF-8, and otherwise (a Latin-1
//   folder name, say) a JSON array of one string, the base64 of the bytes (RFC 4648, with
//   padding): "/home/j\xF6rg" is stored as ["L2hvbWUvavZyZw=="]. Either form reads back as
//   the bytes that were written;
// - a JSON number with a whole value within 32 bits (12, also 12.0 or 1.2e1: JSON has one
//   kind of number) is an integer value;
// - anything else (fractions, larger numbers, other arrays, booleans, null) is a value of a
//   type this registry does not read.
// Key and value names are found without regard to case, as the registry does; a name
// spelled as a member is spelled finds that member first. Names are UTF-8 text, as JSON
// member names are: a name of other bytes is never found, and writing it fails.
//
// Every read looks at the file as it is: the last hive parsed is kept and used again only
// while the file's stamp (device, inode, size, modification and change time) is the same,
// and a file changed a moment before it was read is read again and compared byte for byte.
// Every change re-reads the file under the lock file next to it (a flock on
// registry.json.lock, which stays) and replaces it atomically, so two processes that write
// at once both keep their values, and a write that cannot be completed (a full disk) leaves
// the file as it was, byte for byte. A change that changes nothing (a value deleted that
// is not there) does not write the file. A file that is not valid JSON, or no regular file, or too large, is
// never replaced: keys read as missing there, and writes fail with ERegistryException
// naming the file.
//
// One object serves one thread; it closes its key when it goes.
class TRegistry : public TObject {
public:
  explicit TRegistry(std::uint32_t access = KEY_ALL_ACCESS);
  ~TRegistry() override;

  std::uint32_t Access() const { return FAccess; }
  void SetAccess(std::uint32_t access) { FAccess = access; }

  // Opens the key; a path that starts with '\' (or any path while no key is open) starts
  // at the top, another one below the open key. A missing key is opened to be created when
  // canCreate is true and the access includes KEY_WRITE: the first write to it makes it,
  // in the same change of the file, so that a write that fails leaves no key behind and the
  // file as it was; until then it reads as a key without values. False when the key is
  // missing, cannot be made (a part of its path is a value, the hive's folder cannot be
  // made) or the store cannot be read; LastErrorMsg then says why. Never throws.
  bool OpenKey(const std::string& key, bool canCreate);
  // OpenKey with KEY_READ access; never creates.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyOpen() const { return FOpen; }
  // The open key's path without its leading '\'; "" when none is open.
  std::string CurrentPath() const;
  bool KeyExists(const std::string& key) const;

  bool ValueExists(const std::string& name) const;
  TRegDataType GetDataType(const std::string& name) const;
  // The names of the open key's values (not its sub-keys), in the order of the names as
  // spelled (the order that a written file keeps them in).
  std::vector<std::string> GetValueNames() const;

  // The bytes as written; "" for a missing value; ERegistryException for a value of another
  // type.
  std::string ReadString(const std::string& name) const;
  // ERegistryException for a missing value or a value of another type.
  std::int32_t ReadInteger(const std::string& name) const;
  // ERegistryException when no key is open for writing or the store cannot be written; the
  // file is then as it was.
  void WriteString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, std::int32_t value);
  // False when there was no such value.
  bool DeleteValue(const std::string& name);

  // Why the last OpenKey failed, naming the file or folder; "" after a success.
  const std::string& LastErrorMsg() const { return FLastError; }

private:
  void CheckOpen() const;
  void CheckWritable(const std::string& name) const;

  std::uint32_t FAccess;
  bool FOpen = false;
  bool FWritable = false;
  std::vector<std::string> FPath;
  std::string FLastError;
};

} // namespace rtl
