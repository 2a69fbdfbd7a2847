#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace vcl {

// The system clipboard's text. With a QGuiApplication, on its thread, it is the window
// system's clipboard; elsewhere it is kept here. A program can watch what is put on it
// through this object (the command line prints it).
class TClipboard {
public:
  std::string AsText() const;
  void SetAsText(const std::string& text);

  // Called with the text after every SetAsText; empty to stop watching.
  void SetOnChange(std::function<void(const std::string&)> handler);

private:
  mutable std::mutex FLock;
  std::string FText;
  std::function<void(const std::string&)> FOnChange;
};

// The one clipboard of the process.
TClipboard& Clipboard();

} // namespace vcl
