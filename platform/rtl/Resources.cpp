/*
 * Resource lookup is a linear scan of the module's table in which the first match wins; the result
 * points into that table, so nothing is copied.
 */
#include "rtl/Resources.h"

#include "rtl/TextCase.h"

namespace rtl {

const TResource* FindResource(HMODULE module, const char* type, const char* name) {
  if (module == nullptr || type == nullptr || name == nullptr) return nullptr;
  for (std::size_t i = 0; i < module->count; ++i) {
    const TResource& resource = module->resources[i];
    if (resource.type != nullptr && resource.name != nullptr && SameText(resource.type, type) &&
        SameText(resource.name, name))
      return &resource;
  }
  return nullptr;
}

} // namespace rtl
