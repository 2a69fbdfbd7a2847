#include "vcl/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

namespace vcl {
namespace {

// The window system's clipboard, when there is one and this is the thread that may use it.
QClipboard* SystemClipboard() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (qobject_cast<const QGuiApplication*>(app) == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  return QGuiApplication::clipboard();
}

} // namespace

std::string TClipboard::AsText() const {
  if (QClipboard* system = SystemClipboard()) return system->text().toStdString();
  std::lock_guard<std::mutex> lock(FLock);
  return FText;
}

void TClipboard::SetAsText(const std::string& text) {
  std::function<void(const std::string&)> onChange;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FText = text;
    onChange = FOnChange;
  }
  if (QClipboard* system = SystemClipboard()) system->setText(QString::fromStdString(text));
  if (onChange) onChange(text);
}

void TClipboard::SetOnChange(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(FLock);
  FOnChange = std::move(handler);
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

} // namespace vcl
