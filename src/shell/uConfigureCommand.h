#pragma once

#include "VantorBuild.h"

#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// The caption of the Configure command's messages.
inline constexpr const char* kConfigureTitle = "Configure Tolvane";

// The stored extensions as the user edits them: every full stop removed, wherever it stands.
std::string ExtensionsForEditing(const std::string& stored);
// The edited text as it is stored: each entry with one full stop in front, whether or not
// the user typed one, without the blanks around it; empty entries are dropped, and a text
// with no entry stores the default. "pas, .inc,," becomes ".pas,.inc".
std::string ExtensionsForStoring(const std::string& edited);

// The Configure command: lets the user edit FindExtensions in TFrmConfigure and stores the
// result on OK; Cancel stores nothing. When the settings cannot be written (the key can be
// neither opened nor made, the disk is full), an error message box says the change was not
// saved, and why. A stored value of another type raises rtl::ERegistryException before the
// dialog opens.
void ExecuteConfigure();

} // namespace vantor::inline VANTOR_BUILD_NS
