#include "vcl/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

namespace vcl {
namespace {

bool HasWindowSystem() {
  const QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<const QGuiApplication*>(app) != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

void TScreen::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (!HasWindowSystem()) return;
  if (cursor == crDefault) {
    if (FOverridden) QGuiApplication::restoreOverrideCursor();
    FOverridden = false;
  } else if (!FOverridden) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    FOverridden = true;
  }
}

int TScreen::Width() const {
  const QScreen* screen = HasWindowSystem() ? QGuiApplication::primaryScreen() : nullptr;
  return screen != nullptr ? screen->geometry().width() : 0;
}

int TScreen::Height() const {
  const QScreen* screen = HasWindowSystem() ? QGuiApplication::primaryScreen() : nullptr;
  return screen != nullptr ? screen->geometry().height() : 0;
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

} // namespace vcl
