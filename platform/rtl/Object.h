#pragma once

#include <functional>

namespace rtl {

// The root of the class library's objects: anything that is freed through a base pointer.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();
};

// An event handler that is told which object sent the event.
using TNotifyEvent = std::function<void(TObject* sender)>;

} // namespace rtl
