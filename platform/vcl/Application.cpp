/*
 * Pumps Qt events on request and finds the running program's path, with a global pointer that the
 * destructor clears when it points at the object being destroyed.
 */
#include "vcl/Application.h"

#include <QCoreApplication>
#include <QThread>

#include <climits>
#include <unistd.h>

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

void TApplication::ProcessMessages() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::string TApplication::ExeName() const {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no terminating zero and cuts long paths silently, so a completely filled buffer
  // counts as failure.
  return length > 0 && static_cast<std::size_t>(length) < sizeof path ? std::string(path, static_cast<std::size_t>(length))
                                                                      : std::string();
}

} // namespace vcl
