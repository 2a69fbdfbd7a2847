#pragma once

#include <cstddef>

namespace rtl {

// One resource of a module: its bytes as a resource compiler stores them.
struct TResource {
  const char* type;
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

// A module's resources: a constant table in the module's own code, so that nothing runs
// when the module is loaded. The module passes it wherever its handle is asked for.
struct TModuleResources {
  const TResource* resources;
  std::size_t count;
};

using HMODULE = const TModuleResources*;

// Bitmap resources: a device-independent bitmap, starting at its info header.
inline constexpr const char* RT_BITMAP = "BITMAP";

// The resource of that type and name (both compared without regard to case), or nullptr.
const TResource* FindResource(HMODULE module, const char* type, const char* name);

} // namespace rtl
