#include "CommandSession.h"
#include "WindowCommands.h"

#include "VantorBuild.h"
#include "rtl/Exceptions.h"
#include "shell/uConfigureCommand.h"
#include "shell/uSettings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QApplication>

#include <iostream>
#include <memory>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using tolvane::ParsedArgs;
using tolvane::Report;
using tolvane::UsageError;

// The user at the Configure dialog: types the text into the edit box and presses OK. A
// message box is passed on to standard error.
class TConfigureUser : public vcl::TUserResponder {
public:
  explicit TConfigureUser(std::string text) : FText(std::move(text)) {}

  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override {
    Reported = true;
    Report(request.Text);
    return vcl::IDOK;
  }
  bool AnswerModalForm(vcl::TForm& form) override {
    auto* edit = dynamic_cast<vcl::TEdit*>(form.FindComponent("edExtensions"));
    auto* ok = dynamic_cast<vcl::TButton*>(form.FindComponent("btnOK"));
    if (edit == nullptr || ok == nullptr) throw rtl::Exception("the Configure dialog has no edExtensions or btnOK");
    edit->SetText(FText);
    ok->Click();
    return true;
  }

  bool Reported = false;

private:
  std::string FText;
};

int RunConfigure(const ParsedArgs& args, std::ostream& out) {
  if (!args.Operands().empty()) throw UsageError("unexpected operand '" + args.Operands()[0] + "'");
  const auto text = args.Value("--extensions");
  if (!text) throw UsageError("--extensions TEXT is required");
  // What a user can type into the dialog's edit box, and nothing it would change on the way.
  const QString typed = QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
  if (typed.toStdString() != *text) throw UsageError("--extensions TEXT must be UTF-8 text, as typed into the dialog");
  constexpr qsizetype kEditBoxLimit = 32767;
  if (typed.size() > kEditBoxLimit)
    throw UsageError("--extensions TEXT is longer than the dialog's edit box takes (32767 characters)");

  qputenv("QT_QPA_PLATFORM", "offscreen");
  TConfigureUser user(*text);
  const tolvane::TCommandSession session(user, nullptr, [] {
    static int argc = 1;
    static char name[] = "tolvane";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  });
  try {
    ExecuteConfigure();
  } catch (const rtl::ERegistryException& e) {
    return Report(e.Message());
  }
  if (user.Reported) return 1;
  out << kFindExtensionsValue << '=' << ReadFindExtensions() << '\n';
  return 0;
}

} // namespace
} // namespace vantor::inline VANTOR_BUILD_NS

tolvane::WindowCommandRun tolvane::VANTOR_PASTE(WindowCommandOfBuild, VANTOR_BUILD)(const std::string& name) {
  if (name == "configure") return vantor::RunConfigure;
  return nullptr;
}
