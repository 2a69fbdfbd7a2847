#include "vcl/Application.h"

#include <climits>
#include <unistd.h>

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

std::string TApplication::ExeName() const {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  return length > 0 && static_cast<std::size_t>(length) < sizeof path ? std::string(path, static_cast<std::size_t>(length))
                                                                      : std::string();
}

} // namespace vcl
