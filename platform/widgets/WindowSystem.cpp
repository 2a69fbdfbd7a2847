// The window system's own message box, clipboard and screen, and its event loop's turn for the
// procedures that threads synchronize, put in place of the core's answers as soon as this
// library is loaded: a program or add-in that links the widgets gets real
// dialogs wherever a QApplication runs, and one that does not link them never loads Qt's
// GUI libraries.

#include "rtl/QtStrings.h"
#include "rtl/Thread.h"
#include "vcl/Clipboard.h"
#include "vcl/Dialogs.h"
#include "vcl/Screen.h"
#include "widgets/Controls.h"
#include "widgets/EventLoop.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>

#include <cstdint>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace vcl {
namespace {

bool OnGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<const QGuiApplication*>(app) != nullptr && QThread::currentThread() == app->thread();
}

int AskTheUser(const TMessageBoxRequest& request) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (qobject_cast<const QApplication*>(app) == nullptr || QThread::currentThread() != app->thread()) return 0;
  QMessageBox box;
  box.setWindowTitle(rtl::ToQString(request.Caption));
  box.setText(rtl::ToQString(request.Text));
  switch (request.Flags & 0xF0) {
  case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
  case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
  case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
  case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
  default: break;
  }
  struct TChoice {
    int answer;
    QMessageBox::StandardButton button;
  };
  const TChoice choices[] = {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel},
                             {IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
  for (int offered : ButtonsOf(request.Flags).Answers)
    for (const TChoice& choice : choices)
      if (offered == choice.answer) box.addButton(choice.button);
  box.setDefaultButton(static_cast<QPushButton*>(box.buttons().value(0)));
  const int cancelling = CancellingAnswer(request.Flags);
  for (const TChoice& choice : choices)
    if (choice.answer == cancelling) box.setEscapeButton(box.button(choice.button));
  box.exec();
  for (const TChoice& choice : choices)
    if (box.clickedButton() != nullptr && box.clickedButton() == box.button(choice.button)) return choice.answer;
  return cancelling;
}

// Qt's directory chooser: only directories are shown, and only one that is there can be
// confirmed. A start directory that is not there opens it where Qt chooses, with none selected.
std::optional<std::string> ChooseDirectory(const TFolderBrowseRequest& request) {
  if (qobject_cast<const QApplication*>(QCoreApplication::instance()) == nullptr || !OnGuiThread())
    return std::nullopt;
  const auto* ownerControl = dynamic_cast<const TControl*>(request.Owner);
  QWidget* owner = ownerControl != nullptr ? ownerControl->Widget()->window() : QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  const QString start = rtl::ToQString(request.StartDirectory);
  QFileDialog dialog(owner, rtl::ToQString(request.Title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!start.isEmpty() && QFileInfo(start).isDir()) {
    // The start directory itself selected, as its parent lists it.
    const QDir startDir(QFileInfo(start).absoluteFilePath());
    QDir parent = startDir;
    if (parent.cdUp()) dialog.setDirectory(parent);
    dialog.selectFile(startDir.absolutePath());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return rtl::FromQString(dialog.selectedFiles().constFirst());
}

bool GetClipboardText(std::string& text) {
  if (!OnGuiThread()) return false;
  text = rtl::FromQString(QGuiApplication::clipboard()->text());
  return true;
}

bool SetClipboardText(const std::string& text) {
  if (!OnGuiThread()) return false;
  QGuiApplication::clipboard()->setText(rtl::ToQString(text));
  return true;
}

// A thread that synchronizes a procedure wakes the event loop, which runs it on its next turn:
// a modal dialog keeps serving its search while the user looks at it. The thread only writes
// to an event counter of the kernel's; nothing of Qt's crosses between the threads, so the
// hand-over is the one of rtl's own lock, which every checker of threads can follow.
int WakeCounter() {
  static const int counter = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return counter;
}

void WakeTheEventLoop() {
  const std::uint64_t one = 1;
  if (WakeCounter() >= 0) (void)!::write(WakeCounter(), &one, sizeof one);
}

// Watches the counter from the application's thread, for as long as the application lives.
class TSynchronizeServer : public QObject {
public:
  explicit TSynchronizeServer(QCoreApplication* app) : QObject(app), FNotifier(WakeCounter(), QSocketNotifier::Read, this) {
    connect(&FNotifier, &QSocketNotifier::activated, this, [] {
      std::uint64_t count = 0;
      (void)!::read(WakeCounter(), &count, sizeof count);
      // The application's thread is the main thread wherever the widgets are used; should a
      // program have made another its main thread, it serves its procedures itself.
      if (std::this_thread::get_id() == rtl::MainThreadID()) rtl::CheckSynchronize();
    });
  }

private:
  QSocketNotifier FNotifier;
};

} // namespace

void ServeSynchronizedProcedures() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || WakeCounter() < 0 || QThread::currentThread() != app->thread()) return;
  // The server goes with its application; a program that makes another gets another.
  static QPointer<TSynchronizeServer> server;
  if (server == nullptr || server->parent() != app) server = new TSynchronizeServer(app);
}

namespace {

// One busy cursor over every window, or none.
void ShowCursor(TCursor cursor) {
  static bool overridden = false;
  if (!OnGuiThread()) return;
  if (cursor == crDefault) {
    if (overridden) QGuiApplication::restoreOverrideCursor();
    overridden = false;
  } else if (!overridden) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    overridden = true;
  }
}

int ScreenWidth() {
  const QScreen* screen = OnGuiThread() ? QGuiApplication::primaryScreen() : nullptr;
  return screen != nullptr ? screen->geometry().width() : 0;
}

int ScreenHeight() {
  const QScreen* screen = OnGuiThread() ? QGuiApplication::primaryScreen() : nullptr;
  return screen != nullptr ? screen->geometry().height() : 0;
}

const bool gInstalled = [] {
  SetSystemMessageBox(&AskTheUser);
  SetSystemFolderBrowser(&ChooseDirectory);
  rtl::SetWakeMainThread(&WakeTheEventLoop);
  SetSystemClipboard({&GetClipboardText, &SetClipboardText});
  SetSystemScreen({&ShowCursor, &ScreenWidth, &ScreenHeight});
  return true;
}();

} // namespace
} // namespace vcl
