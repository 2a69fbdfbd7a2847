#pragma once

#include "VantorBuild.h"
#include "rtl/Resources.h"

namespace vantor::inline VANTOR_BUILD_NS {

// The add-in module's own resources: the handle that resource loads are given.
extern const rtl::TModuleResources* const HInstance;

} // namespace vantor::inline VANTOR_BUILD_NS
