#include "vcl/Clipboard.h"

namespace vcl {

std::string TClipboard::AsText() const {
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
