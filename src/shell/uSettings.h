#pragma once

#include "VantorBuild.h"

#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// The add-in's settings: values of one key of the current user's registry. Every access
// opens the key on its own and closes it again; nothing is kept in memory.
inline constexpr const char* kSettingsKey = "\\Software\\Corvale\\Vantor";
inline constexpr const char* kFindExtensionsValue = "FindExtensions";
// The extensions the unit search looks for when the setting is missing or empty.
inline constexpr const char* kDefaultFindExtensions = ".pas,.inc,.int";

// FindExtensions as stored, or the default when it is missing or empty or the key cannot
// be opened. A value of another type raises rtl::ERegistryException.
std::string ReadFindExtensions();
// Stores FindExtensions, creating the key where it is missing. False when the key cannot
// be opened or created; error then says why.
bool WriteFindExtensions(const std::string& extensions, std::string& error);

} // namespace vantor::inline VANTOR_BUILD_NS
