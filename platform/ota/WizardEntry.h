#pragma once

#include "ota/ToolsAPI.h"

namespace ota {

// What an add-in library exports under kWizardEntryPoint, and the IDE calls once after it
// has loaded the library: services is the IDE's services object, registerProc registers
// further wizards (add-ins may ignore it), and the add-in stores in *terminate the
// procedure the IDE calls before it unloads the library. False makes the IDE unload it.
using TWizardRegisterProc = bool (*)(IOTAWizard* wizard);
using TWizardTerminateProc = void (*)();
using TWizardInitProc = bool (*)(IBorlandIDEServices* services, TWizardRegisterProc registerProc,
                                 TWizardTerminateProc* terminate);

inline constexpr const char* kWizardEntryPoint = "INITWIZARD0001";

} // namespace ota
