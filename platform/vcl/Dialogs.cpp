#include "vcl/Dialogs.h"

#include <atomic>

namespace vcl {
namespace {

std::atomic<TUserResponder*> gResponder{nullptr};

int DefaultAnswer(std::uint32_t flags) {
  const TMessageBoxButtons buttons = ButtonsOf(flags);
  int answer = buttons.Answers[0];
  for (int a : buttons.Answers)
    if (a == IDCANCEL || (a == IDNO && answer != IDCANCEL)) answer = a;
  return answer;
}

} // namespace

TUserResponder::~TUserResponder() = default;

TMessageBoxButtons ButtonsOf(std::uint32_t flags) {
  switch (flags & 0x0F) {
  case MB_OKCANCEL: return {{IDOK, IDCANCEL}};
  case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}};
  case MB_YESNO: return {{IDYES, IDNO}};
  default: return {{IDOK}};
  }
}

TUserResponder* UserResponder() { return gResponder.load(); }

TUserResponder* SetUserResponder(TUserResponder* responder) { return gResponder.exchange(responder); }

int MessageBox(const std::string& text, const std::string& caption, std::uint32_t flags) {
  TUserResponder* responder = UserResponder();
  if (responder == nullptr) return DefaultAnswer(flags);
  const int answer = responder->AnswerMessageBox({text, caption, flags});
  // An answer the box does not offer would send the caller down a path the user never saw.
  for (int offered : ButtonsOf(flags).Answers)
    if (offered != 0 && offered == answer) return answer;
  return DefaultAnswer(flags);
}

} // namespace vcl
