#include "vcl/Application.h"

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

} // namespace vcl
