#include "ota/IDEServices.h"

namespace ota {

// Constant-initialised (IntfPtr's default constructor is constexpr), so an add-in that
// reads them while the runtime is still starting sees empty references, not garbage.
IntfPtr<IBorlandIDEServices> BorlandIDEServices;
IntfPtr<IToolServices> ToolServices;

} // namespace ota
