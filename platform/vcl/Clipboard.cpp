/*
 * Keeps text in a process-wide object and passes it to an installed system clipboard when there is
 * one, reading from that first and falling back to the kept copy when it fails.
 */
#include "vcl/Clipboard.h"

#include <utility>

namespace vcl {
namespace {

std::mutex gSystemLock;
TSystemClipboard gSystem;

TSystemClipboard SystemClipboard() {
  std::lock_guard<std::mutex> lock(gSystemLock);
  return gSystem;
}

} // namespace

void SetSystemClipboard(TSystemClipboard clipboard) {
  std::lock_guard<std::mutex> lock(gSystemLock);
  gSystem = clipboard;
}

std::string TClipboard::AsText() const {
  std::string text;
  if (const TSystemClipboard system = SystemClipboard(); system.GetText && system.GetText(text)) return text;
  std::lock_guard<std::mutex> lock(FLock);
  return FText;
}

void TClipboard::SetAsText(const std::string& text) {
  std::function<void(const std::string&)> onChange;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FText = text;
    // The watcher is copied under the lock and called after its release, so it may itself use the
    // clipboard without deadlocking on FLock.
    onChange = FOnChange;
  }
  if (const TSystemClipboard system = SystemClipboard(); system.SetText) system.SetText(text);
  if (onChange) onChange(text);
}

std::function<void(const std::string&)> TClipboard::SetOnChange(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(FLock);
  return std::exchange(FOnChange, std::move(handler));
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

} // namespace vcl
