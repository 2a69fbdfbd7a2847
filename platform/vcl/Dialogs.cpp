/*
 * Gets answers to message boxes and folder choices from whatever is installed to give them. A
 * responder comes first, the system's function is asked only when there is no responder, and
 * without either the request counts as cancelled. Answers are checked before the caller sees them:
 * a button must be one the box offers, and a folder must exist.
 */
#include "vcl/Dialogs.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace vcl {
namespace {

// Borrowed, not owned: whoever installs a responder must keep it alive while it is set.
std::atomic<TUserResponder*> gResponder{nullptr};
std::atomic<TSystemMessageBox> gSystemMessageBox{nullptr};
std::atomic<TSystemFolderBrowser> gSystemFolderBrowser{nullptr};

// An answer the box does not offer would send the caller down a path the user never saw.
int Offered(int answer, std::uint32_t flags) {
  // Unused places in Answers are zero, so zero must not count as an offered button.
  for (int offered : ButtonsOf(flags).Answers)
    if (offered != 0 && offered == answer) return answer;
  return CancellingAnswer(flags);
}

} // namespace

int CancellingAnswer(std::uint32_t flags) {
  const TMessageBoxButtons buttons = ButtonsOf(flags);
  int answer = buttons.Answers[0];
  // Cancel wins over No, and No over the first button: Yes/No/Cancel gives IDCANCEL, Yes/No gives
  // IDNO, and a lone OK gives IDOK.
  for (int a : buttons.Answers)
    if (a == IDCANCEL || (a == IDNO && answer != IDCANCEL)) answer = a;
  return answer;
}

TUserResponder::~TUserResponder() = default;

std::optional<std::string> TUserResponder::AnswerFolderBrowser(const TFolderBrowseRequest&) { return std::nullopt; }

TMessageBoxButtons ButtonsOf(std::uint32_t flags) {
  // The mask drops the other flags, such as the icon.
  switch (flags & MB_TYPEMASK) {
  case MB_OKCANCEL: return {{IDOK, IDCANCEL}};
  case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}};
  case MB_YESNO: return {{IDYES, IDNO}};
  default: return {{IDOK}};
  }
}

TUserResponder* UserResponder() { return gResponder.load(); }

TUserResponder* SetUserResponder(TUserResponder* responder) { return gResponder.exchange(responder); }

void SetSystemMessageBox(TSystemMessageBox box) { gSystemMessageBox.store(box); }

void SetSystemFolderBrowser(TSystemFolderBrowser browser) { gSystemFolderBrowser.store(browser); }

std::optional<std::string> BrowseForFolder(const TFolderBrowseRequest& request) {
  std::optional<std::string> answer;
  if (TUserResponder* responder = UserResponder()) answer = responder->AnswerFolderBrowser(request);
  else if (TSystemFolderBrowser browser = gSystemFolderBrowser.load()) answer = browser(request);
  if (!answer || answer->empty()) return std::nullopt;
  // Whoever answered, the caller gets what a directory chooser can give: a directory that
  // is there, by its full path.
  std::error_code error;
  // A relative answer is resolved against the current directory; "/a/b/../c/" becomes "/a/c/", and
  // the loop below cuts the last slash but leaves the root "/" whole.
  const std::filesystem::path chosen = std::filesystem::absolute(*answer, error).lexically_normal();
  if (error || !std::filesystem::is_directory(chosen, error)) return std::nullopt;
  std::string path = chosen.string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

int MessageBox(const std::string& text, const std::string& caption, std::uint32_t flags) {
  const TMessageBoxRequest request{text, caption, flags};
  if (TUserResponder* responder = UserResponder()) return Offered(responder->AnswerMessageBox(request), flags);
  if (TSystemMessageBox box = gSystemMessageBox.load()) {
    // Zero means the box gave no answer, which ends in the cancelling one.
    if (const int answer = box(request); answer != 0) return Offered(answer, flags);
  }
  return CancellingAnswer(flags);
}

} // namespace vcl
