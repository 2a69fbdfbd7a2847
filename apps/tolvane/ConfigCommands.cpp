#include "BuildCommands.h"

#include "VantorBuild.h"
#include "rtl/Exceptions.h"
#include "rtl/Registry.h"
#include "rtl/TextCase.h"
#include "shell/uConfigureCommand.h"
#include "shell/uSettings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QApplication>

#include <charconv>
#include <iostream>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using tolvane::ParsedArgs;
using tolvane::UsageError;

int Report(const std::string& message) {
  std::cerr << "tolvane: " << message << '\n';
  return 1;
}

bool IsSizeName(const std::string& name) {
  auto endsWith = [&](const std::string& suffix) {
    return name.size() > suffix.size() && rtl::SameText(name.substr(name.size() - suffix.size()), suffix);
  };
  return endsWith("-Width") || endsWith("-Height");
}

// Prints NAME=VALUE, or reports a value of a type the add-in never stores; false then.
bool PrintValue(const rtl::TRegistry& registry, const std::string& name, std::ostream& out, bool withName) {
  const rtl::TRegDataType type = registry.GetDataType(name);
  if (type == rtl::TRegDataType::rdUnknown) {
    Report("the value '" + name + "' is neither a string nor a 32-bit integer");
    return false;
  }
  if (withName) out << name << '=';
  if (type == rtl::TRegDataType::rdString) out << registry.ReadString(name) << '\n';
  else out << registry.ReadInteger(name) << '\n';
  return true;
}

int RunConfigList(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() != 1) throw UsageError("'config list' takes no NAME");
  rtl::TRegistry registry(rtl::KEY_READ);
  if (!registry.OpenKey(kSettingsKey, false)) return Report(registry.LastErrorMsg());
  bool allShown = true;
  for (const std::string& name : registry.GetValueNames()) allShown = PrintValue(registry, name, out, true) && allShown;
  return allShown ? 0 : 1;
}

int RunConfigGet(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() != 2) throw UsageError("'config get' takes one NAME");
  const std::string& name = args.Operands()[1];
  rtl::TRegistry registry(rtl::KEY_READ);
  if (!registry.OpenKey(kSettingsKey, false)) return Report(registry.LastErrorMsg());
  if (!registry.ValueExists(name)) return Report("no value '" + name + "' under " + kSettingsKey);
  return PrintValue(registry, name, out, false) ? 0 : 1;
}

int RunConfigSet(const ParsedArgs& args, std::ostream&) {
  if (args.Operands().size() != 3) throw UsageError("'config set' takes a NAME and a VALUE");
  const std::string& name = args.Operands()[1];
  const std::string& value = args.Operands()[2];
  if (name.empty() || name.find('\\') != std::string::npos) throw UsageError("NAME must be a value name without '\\'");
  std::int32_t number = 0;
  if (IsSizeName(name)) {
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || value.empty())
      throw UsageError("the value of '" + name + "' must be a whole number of 32 bits, not '" + value + "'");
  }
  rtl::TRegistry registry(rtl::KEY_READ_WRITE);
  if (!registry.OpenKey(kSettingsKey, true)) return Report(registry.LastErrorMsg());
  if (IsSizeName(name)) registry.WriteInteger(name, number);
  else registry.WriteString(name, value);
  return 0;
}

int RunConfig(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().empty()) throw UsageError("expected list, get NAME or set NAME VALUE");
  const std::string& action = args.Operands()[0];
  try {
    if (action == "list") return RunConfigList(args, out);
    if (action == "get") return RunConfigGet(args, out);
    if (action == "set") return RunConfigSet(args, out);
  } catch (const rtl::ERegistryException& e) {
    return Report(e.Message());
  }
  throw UsageError("unknown action '" + action + "'; expected list, get or set");
}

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
  void AnswerModalForm(vcl::TForm& form) override {
    auto* edit = dynamic_cast<vcl::TEdit*>(form.FindComponent("edExtensions"));
    auto* ok = dynamic_cast<vcl::TButton*>(form.FindComponent("btnOK"));
    if (edit == nullptr || ok == nullptr) throw rtl::Exception("the Configure dialog has no edExtensions or btnOK");
    edit->SetText(FText);
    ok->Click();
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

tolvane::CommandTable ConfigCommands() {
  return {
    {"config", "show or change the add-in's settings",
     "Usage: tolvane config list\n"
     "       tolvane config get NAME\n"
     "       tolvane config set NAME VALUE\n"
     "\n"
     "The add-in's settings are the values of the registry key \\Software\\Corvale\\Vantor,\n"
     "kept in $XDG_CONFIG_HOME/tolvane/registry.json (~/.config when XDG_CONFIG_HOME is\n"
     "not set). 'list' prints every value as NAME=VALUE, 'get' prints one value, 'set'\n"
     "stores one, creating the key: an integer for names that end in -Width or -Height\n"
     "(for example TFrmUnitFinder-Width), a string for the others (FindExtensions,\n"
     "ProjectSearchPath). Exit status 1 when the key or value is missing or cannot be\n"
     "read or written.\n",
     {},
     RunConfig},
    {"configure", "set FindExtensions as the Configure dialog does",
     "Usage: tolvane configure --extensions TEXT\n"
     "\n"
     "Runs the add-in's Configure command: its dialog opens on an offscreen screen, TEXT is\n"
     "typed into it and OK is pressed. TEXT lists extensions without full stops, as the\n"
     "dialog shows them (pas,inc,int); the command stores them with one (.pas,.inc,.int)\n"
     "and prints the stored FindExtensions=VALUE. Exit status 1 when the setting cannot be\n"
     "saved.\n"
     "\n"
     "  --extensions TEXT   what the user types into the dialog (may be empty)\n",
     {{"--extensions", true}},
     RunConfigure},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
