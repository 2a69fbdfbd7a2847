#pragma once

#include "VantorBuild.h"

#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// For a command that goes on without the settings it cannot read: tells why they cannot be
// read (CheckSettingsReadable), then what the command does without them ("the search runs
// without it"). True when it told; the command then ends with status 1.
bool TellUnreadableSettings(const std::string& without);

} // namespace vantor::inline VANTOR_BUILD_NS
