#pragma once

#include "ota/Interface.h"
#include "ota/ToolsAPI.h"

namespace ota {

// The IDE's services object. The host sets it before it loads an add-in and resets it
// after the last add-in is unloaded and before its own objects go; it lives in the shared
// runtime, so the host and every add-in see the same one.
extern IntfPtr<IBorlandIDEServices> BorlandIDEServices;

// The older tool services of the version-6 IDE; set by the host like BorlandIDEServices.
extern IntfPtr<IToolServices> ToolServices;

} // namespace ota
