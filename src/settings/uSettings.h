#pragma once

#include "VantorBuild.h"

#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

// The add-in's settings: values of one key of the current user's registry. Every access
// opens the key on its own and closes it again; nothing is kept in memory.
inline constexpr const char* kSettingsKey = "\\Software\\Corvale\\Vantor";
inline constexpr const char* kFindExtensionsValue = "FindExtensions";
inline constexpr const char* kProjectSearchPathValue = "ProjectSearchPath";
// The extensions the unit search looks for when the setting is missing or empty.
inline constexpr const char* kDefaultFindExtensions = ".pas,.inc,.int";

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

// FindExtensions as stored, or the default when it is missing or empty or the key cannot
// be opened. A value of another type raises rtl::ERegistryException.
std::string ReadFindExtensions();
// Stores FindExtensions, creating the key where it is missing. False when the key cannot
// be opened or created; error then says why.
bool WriteFindExtensions(const std::string& extensions, std::string& error);

// Why the settings cannot be read at all (a hive file that is unreadable or not valid), or ""
// when they can, also when the key is missing: then every value has its default. The reads
// below take such settings as missing.
std::string UnreadableSettings();

// ProjectSearchPath as stored (a comma list); empty when it is missing or the key cannot be
// opened. A value of another type raises rtl::ERegistryException.
std::string ReadProjectSearchPath();
// Stores ProjectSearchPath, creating the key where it is missing; a key that cannot be
// opened or created raises rtl::ERegistryException, as the write then fails.
void WriteProjectSearchPath(const std::string& paths);

} // namespace vantor::inline VANTOR_BUILD_NS
