#pragma once

#include "rtl/Exceptions.h"

#include <string>
#include <vector>

namespace rtl {
class TRegistry;
}

namespace vantor {

// The add-in's settings: values of one key of the current user's registry. Every access
// opens the key on its own and closes it again; nothing is kept in memory.
//
// A value that is missing gives its default: that is what the add-in reads, not a failure.
// Failures raise rtl::ERegistryException with a message that names the file or the value:
// the reads raise ESettingsUnreadable for settings that cannot be read at all and the
// registry's class for a value of another type than the add-in stores; the writes raise it
// for a key that can be neither opened nor made and for a hive that cannot be written.
inline constexpr const char* kSettingsKey = "\\Software\\Corvale\\Vantor";
inline constexpr const char* kFindExtensionsValue = "FindExtensions";
inline constexpr const char* kProjectSearchPathValue = "ProjectSearchPath";
inline constexpr const char* kFindLazarusProjectsValue = "FindLazarusProjects";
inline constexpr const char* kSearchThreadsValue = "SearchThreads";
// The extensions the unit search looks for when the setting is missing or empty.
inline constexpr const char* kDefaultFindExtensions = ".pas,.pp,.inc,.int";

// The settings cannot be read at all: the file that holds them cannot be read or is not a
// valid hive. A missing key is no such failure. A command that can go on without the
// settings catches this class alone; any other registry failure still ends it.
class ESettingsUnreadable : public rtl::ERegistryException {
public:
  using rtl::ERegistryException::ERegistryException;
  ~ESettingsUnreadable() override;
};

// A value that the add-in reads: its name, whether it is an integer (else a string) and
// what the add-in takes when it is missing.
struct TSettingInfo {
  const char* name;
  bool integer;
  const char* defaultValue;
  const char* meaning;
};

// Every value the add-in reads, in a fixed order.
const std::vector<TSettingInfo>& KnownSettings();
// The known value of that name, found without regard to case as the registry finds it;
// null for a name the add-in does not read.
const TSettingInfo* FindKnownSetting(const std::string& name);

// ESettingsUnreadable, with the registry's reason, when the settings cannot be read at all.
void CheckSettingsReadable();

// Opens the settings key in registry with the registry's access, never creating it: true
// when it is open, false when it is missing (every value then has its default).
// ESettingsUnreadable when the settings cannot be read at all.
bool OpenSettingsKey(rtl::TRegistry& registry);
// Opens the settings key in registry for writing (its access becomes KEY_READ_WRITE), to be
// made by the first write where it is missing; rtl::ERegistryException, with the registry's
// reason, when it can be neither opened nor made.
void OpenSettingsKeyForWriting(rtl::TRegistry& registry);

// FindExtensions as stored, or the default when it is missing or empty.
std::string ReadFindExtensions();
// Stores FindExtensions, creating the key where it is missing.
void WriteFindExtensions(const std::string& extensions);

// Whether Find Project also finds Lazarus projects, packages and groups: FindLazarusProjects
// as stored, not 0; true when it is missing. rtl::ERegistryException for a value that is no
// integer.
bool ReadFindLazarusProjects();

// How many threads the searches may read folders on: SearchThreads as stored, 0 (as many as
// the machine has processors) when it is missing or below 1. rtl::ERegistryException for a
// value that is no integer.
int ReadSearchThreads();

// ProjectSearchPath as stored (a comma list); empty when it is missing.
std::string ReadProjectSearchPath();
// Stores ProjectSearchPath, creating the key where it is missing.
void WriteProjectSearchPath(const std::string& paths);

} // namespace vantor
