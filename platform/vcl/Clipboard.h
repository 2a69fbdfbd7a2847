#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace vcl {

// The system clipboard's text. Where the window system's clipboard is at hand
// (SetSystemClipboard) it is that one; elsewhere it is kept here. A program can watch what
// is put on it through this object (the command line prints it).
class TClipboard {
public:
  std::string AsText() const;
  void SetAsText(const std::string& text);

  // Called with the text after every SetAsText; empty to stop watching. Returns the watcher
  // it replaces, for a caller that puts it back.
  std::function<void(const std::string&)> SetOnChange(std::function<void(const std::string&)> handler);

private:
  mutable std::mutex FLock;
  std::string FText;
  std::function<void(const std::string&)> FOnChange;
};

// The one clipboard of the process.
TClipboard& Clipboard();

// The window system's clipboard, which the widgets layer installs when it is loaded. Each
// function answers false when it cannot be used here (no window system, or not on its
// thread); the text is then kept by TClipboard alone.
struct TSystemClipboard {
  bool (*GetText)(std::string& text) = nullptr;
  bool (*SetText)(const std::string& text) = nullptr;
};
void SetSystemClipboard(TSystemClipboard clipboard);

} // namespace vcl
