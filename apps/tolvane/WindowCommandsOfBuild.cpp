#include "WindowCommands.h"

#include "VantorBuild.h"
#include "rtl/Exceptions.h"
#include "shell/uConfigureCommand.h"
#include "shell/uSettings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QApplication>

#include <iostream>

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

// Qt's own notes (no runtime folder, no window manager) are not the tool's messages.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "tolvane: " << message.toStdString() << '\n';
}

int RunConfigure(const ParsedArgs& args, std::ostream& out) {
  if (!args.Operands().empty()) throw UsageError("unexpected operand '" + args.Operands()[0] + "'");
  const auto text = args.Value("--extensions");
  if (!text) throw UsageError("--extensions TEXT is required");

  qputenv("QT_QPA_PLATFORM", "offscreen");
  const QtMessageHandler previousHandler = qInstallMessageHandler(QuietQt);
  static int argc = 1;
  static char name[] = "tolvane";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  TConfigureUser user(*text);
  vcl::TUserResponder* previous = vcl::SetUserResponder(&user);
  int status = 0;
  try {
    ExecuteConfigure();
    if (user.Reported) status = 1;
    else out << kFindExtensionsValue << '=' << ReadFindExtensions() << '\n';
  } catch (const rtl::ERegistryException& e) {
    status = Report(e.Message());
  }
  vcl::SetUserResponder(previous);
  qInstallMessageHandler(previousHandler);
  return status;
}

} // namespace
} // namespace vantor::inline VANTOR_BUILD_NS

#define TOLVANE_PASTE2(a, b) a##b
#define TOLVANE_PASTE(a, b) TOLVANE_PASTE2(a, b)

tolvane::WindowCommandRun tolvane::TOLVANE_PASTE(WindowCommandOfBuild, VANTOR_BUILD)(const std::string& name) {
  if (name == "configure") return vantor::RunConfigure;
  return nullptr;
}
