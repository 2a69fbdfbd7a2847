#include "rtl/Object.h"

namespace rtl {

// Defined here so that the class's type information lives in the shared runtime alone.
TObject::~TObject() = default;

} // namespace rtl
