#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

class QCoreApplication;

namespace vcl {
class TUserResponder;
}

namespace tolvane {

// What a command that runs the add-in's code puts in place for its time, and takes away
// again in every case, also when the command fails: the user who answers the add-in's
// questions, the clipboard (what is put on it is printed), the application object of a
// command that shows a window, and Qt's message handler (only its errors are told, as the
// tool's).
class TCommandSession {
public:
  using ApplicationFactory = std::function<std::unique_ptr<QCoreApplication>()>;

  // Without clipboardOut the clipboard keeps its text to itself; without makeApplication
  // no application object is made.
  explicit TCommandSession(vcl::TUserResponder& user, std::ostream* clipboardOut = nullptr,
                           const ApplicationFactory& makeApplication = {});
  ~TCommandSession();
  TCommandSession(const TCommandSession&) = delete;
  TCommandSession& operator=(const TCommandSession&) = delete;

private:
  void Restore();

  vcl::TUserResponder* FPreviousUser;
  void* FPreviousHandler; // a QtMessageHandler, kept opaque so that this header needs no Qt
  bool FWatchesClipboard = false;
  std::function<void(const std::string&)> FPreviousWatcher;
  std::unique_ptr<QCoreApplication> FApplication;
};

} // namespace tolvane
