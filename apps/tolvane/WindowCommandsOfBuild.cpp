#include "CommandSession.h"
#include "ListingFields.h"
#include "WindowCommands.h"

#include "VantorBuild.h"
#include "projectsearch/ProjectSearch.h"
#include "projectsearch/uFrmProjectsPath.h"
#include "projectsearch/uFrmSelectDir.h"
#include "rtl/Exceptions.h"
#include "rtl/FileLock.h"
#include "rtl/Registry.h"
#include "rtl/StringList.h"
#include "settings/uSettings.h"
#include "shell/uConfigureCommand.h"
#include "vcl/Dialogs.h"
#include "widgets/Forms.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using tolvane::LineField;
using tolvane::ParsedArgs;
using tolvane::Report;
using tolvane::UsageError;

std::unique_ptr<QCoreApplication> OffscreenApplication() {
  static int argc = 1;
  static char name[] = "tolvane";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

// The user at the Configure dialog: types the text into the edit box and presses OK. A
// message box is passed on to standard error.
class TConfigureUser : public vcl::TUserResponder, public vcl::TFormResponder {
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

  // The dialog would open on the default as if none were stored, and its OK fail.
  try {
    CheckSettingsReadable();
  } catch (const ESettingsUnreadable& e) {
    return Report(e.Message());
  }

  qputenv("QT_QPA_PLATFORM", "offscreen");
  TConfigureUser user(*text);
  const tolvane::TCommandSession session(user, nullptr, OffscreenApplication);
  try {
    ExecuteConfigure();
  } catch (const rtl::ERegistryException& e) {
    return Report(e.Message());
  }
  if (user.Reported) return 1;
  out << kFindExtensionsValue << '=' << ReadFindExtensions() << '\n';
  return 0;
}

std::vector<std::string> Entries(const std::string& commaList) {
  rtl::TStringList list;
  list.SetCommaText(commaList);
  std::vector<std::string> entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list[i]);
  return entries;
}

// The user at the Projects Paths dialog, doing one change: New, answering the Select
// Directory dialog with the directory (the box ticked when asked), or Delete with every
// entry spelled as the directory selected; then OK. A message box is told on standard
// error and cancels the change.
class TProjectsPathUser : public vcl::TUserResponder, public vcl::TFormResponder {
public:
  enum class TChange { Add, Remove };

  TProjectsPathUser(TChange change, std::string directory, bool subDirs)
      : FChange(change), FDirectory(std::move(directory)), FSubDirs(subDirs) {}

  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override {
    Reported = true;
    Report(request.Caption + ": " + request.Text);
    return vcl::CancellingAnswer(request.Flags);
  }

  bool AnswerModalForm(vcl::TForm& form) override {
    if (auto* paths = dynamic_cast<TFrmProjectsPath*>(&form)) {
      if (FChange == TChange::Add) {
        paths->btnNew->Click();
      } else {
        SelectEntries(*paths);
        paths->UpdateActions();
        paths->btnDelete->Click();
      }
      if (Reported) return false;
      paths->btnOK->Click();
      return true;
    }
    if (auto* select = dynamic_cast<TFrmSelectDir*>(&form)) {
      select->SetDirectory(FDirectory);
      if (FSubDirs && select->chkSubDirs != nullptr) select->chkSubDirs->SetChecked(true);
      select->btnOK->Click();
      return true;
    }
    return false;
  }

  bool Reported = false;

private:
  void SelectEntries(TFrmProjectsPath& paths) const {
    const std::vector<std::string> entries = Entries(paths.Paths());
    bool first = true;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      if (entries[static_cast<std::size_t>(i)] != FDirectory) continue;
      if (first) paths.lbDirs->SetItemIndex(i); // current, and selected alone
      else paths.lbDirs->SetSelected(i, true);
      first = false;
    }
  }

  TChange FChange;
  std::string FDirectory;
  bool FSubDirs;
};

void PrintDirectories(const std::string& commaList, std::ostream& out) {
  for (const std::string& entry : Entries(commaList)) out << LineField(entry) << '\n';
}

// Held from the read of ProjectSearchPath to its write, so that two tolvane processes that
// change the list at once take turns instead of the later write dropping the other's
// entry. The registry's own lock covers a single write only.
std::unique_ptr<rtl::TFileLock> LockProjectSearchPath() {
  const std::string lockFile = rtl::RegistryHiveFileName() + ".projects-path.lock";
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(lockFile).parent_path(), error);
  try {
    return std::make_unique<rtl::TFileLock>(
        lockFile, true, [] { std::cerr << "tolvane: waiting for another tolvane to finish with ProjectSearchPath\n"; });
  } catch (const rtl::Exception& e) {
    throw rtl::ERegistryException(e.Message());
  }
}

int RunProjectsPathList(const ParsedArgs&, std::ostream& out) {
  PrintDirectories(ReadProjectSearchPath(), out);
  return 0;
}

int ChangeProjectsPath(TProjectsPathUser::TChange change, const ParsedArgs& args, std::ostream& out) {
  const std::string& directory = args.Operands()[1];
  if (directory.empty()) throw UsageError("DIR must not be empty");
  const bool subDirs = args.Has("--sub-dirs");
  if (subDirs && !kOffersSubDirs)
    throw UsageError("build " + std::to_string(kVantorBuild) +
                     " has no --sub-dirs: its Find Project searches the sub-directories itself");

  const std::unique_ptr<rtl::TFileLock> lock = LockProjectSearchPath();
  const std::string stored = ReadProjectSearchPath();
  const std::vector<std::string> before = Entries(stored);
  if (change == TProjectsPathUser::TChange::Remove && std::find(before.begin(), before.end(), directory) == before.end())
    return Report("'" + directory + "' is not in ProjectSearchPath; nothing changed");

  qputenv("QT_QPA_PLATFORM", "offscreen");
  TProjectsPathUser user(change, directory, subDirs);
  const tolvane::TCommandSession session(user, nullptr, OffscreenApplication);
  std::string edited;
  {
    const auto dialog = std::make_unique<TFrmProjectsPath>(nullptr, kOffersSubDirs);
    dialog->SetPaths(stored);
    if (dialog->ShowModal() != vcl::mrOk || user.Reported)
      return Report("the Projects Paths dialog was not confirmed; nothing changed");
    edited = dialog->Paths();
  }
  WriteProjectSearchPath(edited);
  PrintDirectories(edited, out);
  return 0;
}

int RunProjectsPathAdd(const ParsedArgs& args, std::ostream& out) {
  return ChangeProjectsPath(TProjectsPathUser::TChange::Add, args, out);
}

int RunProjectsPathRemove(const ParsedArgs& args, std::ostream& out) {
  return ChangeProjectsPath(TProjectsPathUser::TChange::Remove, args, out);
}

} // namespace
} // namespace vantor::inline VANTOR_BUILD_NS

tolvane::WindowCommandRun tolvane::VANTOR_PASTE(WindowCommandOfBuild, VANTOR_BUILD)(const std::string& name) {
  if (name == "configure") return vantor::RunConfigure;
  if (name == "projects-path list") return vantor::RunProjectsPathList;
  if (name == "projects-path add") return vantor::RunProjectsPathAdd;
  if (name == "projects-path remove") return vantor::RunProjectsPathRemove;
  return nullptr;
}
