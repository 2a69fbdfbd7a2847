#include "CommandSession.h"

#include "vcl/Clipboard.h"
#include "vcl/Dialogs.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <iostream>

namespace tolvane {
namespace {

// Qt's own notes (no runtime folder, no window manager) are not the tool's messages.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "tolvane: " << message.toStdString() << '\n';
}

} // namespace

TCommandSession::TCommandSession(vcl::TUserResponder& user, std::ostream* clipboardOut,
                                 const ApplicationFactory& makeApplication)
    : FPreviousUser(vcl::SetUserResponder(&user)),
      FPreviousHandler(reinterpret_cast<void*>(qInstallMessageHandler(QuietQt))) {
  if (clipboardOut != nullptr) {
    FPreviousWatcher =
        vcl::Clipboard().SetOnChange([clipboardOut](const std::string& text) { *clipboardOut << text << '\n'; });
    FWatchesClipboard = true;
  }
  try {
    if (makeApplication) FApplication = makeApplication();
  } catch (...) {
    Restore();
    throw;
  }
}

TCommandSession::~TCommandSession() {
  FApplication.reset();
  Restore();
}

// What was in place before, put back: the clipboard's watcher only where this session
// replaced it.
void TCommandSession::Restore() {
  if (FWatchesClipboard) vcl::Clipboard().SetOnChange(std::move(FPreviousWatcher));
  qInstallMessageHandler(reinterpret_cast<QtMessageHandler>(FPreviousHandler));
  vcl::SetUserResponder(FPreviousUser);
}

} // namespace tolvane
