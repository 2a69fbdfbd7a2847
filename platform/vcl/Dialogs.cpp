#include "vcl/Dialogs.h"

#include "vcl/Forms.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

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

// A real message box, for a program with a window system and nobody else to answer.
int AskTheUser(const std::string& text, const std::string& caption, std::uint32_t flags) {
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  switch (flags & 0xF0) {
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
  for (int offered : ButtonsOf(flags).Answers)
    for (const TChoice& choice : choices)
      if (offered == choice.answer) box.addButton(choice.button);
  box.setDefaultButton(static_cast<QPushButton*>(box.buttons().value(0)));
  const int cancelling = DefaultAnswer(flags);
  for (const TChoice& choice : choices)
    if (choice.answer == cancelling) box.setEscapeButton(box.button(choice.button));
  box.exec();
  for (const TChoice& choice : choices)
    if (box.clickedButton() != nullptr && box.clickedButton() == box.button(choice.button)) return choice.answer;
  return cancelling;
}

bool CanAskTheUser() {
  const QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<const QApplication*>(app) != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

TUserResponder::~TUserResponder() = default;

void TUserResponder::AnswerModalForm(TForm& form) { form.SetModalResult(mrCancel); }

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
  if (responder == nullptr) return CanAskTheUser() ? AskTheUser(text, caption, flags) : DefaultAnswer(flags);
  const int answer = responder->AnswerMessageBox({text, caption, flags});
  // An answer the box does not offer would send the caller down a path the user never saw.
  for (int offered : ButtonsOf(flags).Answers)
    if (offered != 0 && offered == answer) return answer;
  return DefaultAnswer(flags);
}

} // namespace vcl
