#include "AddUnits.h"
#include "CommandSession.h"
#include "CommonOptions.h"
#include "SettingsCheck.h"
#include "WindowCommands.h"

#include "VantorBuild.h"
#include "host/Ide.h"
#include "projectsearch/uFrmProjectsPath.h"
#include "projectsearch/uFrmSelectDir.h"
#include "rtl/Exceptions.h"
#include "rtl/FileLock.h"
#include "rtl/FileSearch.h"
#include "rtl/Paths.h"
#include "projectsearch/uProjectFinder.h"
#include "rtl/Registry.h"
#include "rtl/StringList.h"
#include "settings/uSettings.h"
#include "shell/uConfigureCommand.h"
#include "unitsearch/uUnitAdder.h"
#include "unitsearch/uUnitFinder.h"
#include "vcl/Dialogs.h"
#include "widgets/Forms.h"

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <system_error>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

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

// Nobody sits at the dialog: a message box is told on standard error, and counts as a
// problem of the command; a form is cancelled.
class TReportingUser : public vcl::TUserResponder {
public:
  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override {
    Reported = true;
    Report(request.Caption + ": " + request.Text);
    return vcl::CancellingAnswer(request.Flags);
  }

  bool Reported = false;
};

// The Find Unit dialog with the extensions of the command line in place of the setting's.
class TCommandLineFinder : public TFrmUnitFinder {
public:
  explicit TCommandLineFinder(std::optional<std::string> extensions)
      : TFrmUnitFinder(nullptr), FExtensions(std::move(extensions)) {}

  void GetExtensions(rtl::TStringList& list) override {
    if (FExtensions) list.SetCommaText(*FExtensions);
    else TFrmUnitFinder::GetExtensions(list);
  }

private:
  std::optional<std::string> FExtensions;
};

void WaitForTheSearch(const TFrmUnitFinder& finder) {
  // The loop sleeps until an event: the search wakes it for each procedure it synchronizes,
  // and the timer to look whether it has ended (processEvents with a time limit never
  // sleeps, so the wait took a processor of its own).
  QTimer look;
  look.start(10);
  while (finder.Searching()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // The search's last procedures may be queued behind its end.
  QCoreApplication::processEvents();
}

// What the user's typing does: each character replaces what the completion selected.
void TypeInto(TFrmUnitFinder& finder, const std::string& query) {
  for (std::size_t at = 0; at < query.size();) {
    // No name contains a text that holds one no name contains, and with nothing listed
    // nothing is completed: the rest is typed at once, as its keys one by one would leave
    // it. A long query costs one change, not one each key (20,000 keys took 24 s).
    if (at > 0 && finder.lbUnits->Count() == 0) {
      std::uint16_t key = 'A';
      finder.edUnitNameKeyDown(finder.edUnitName, key, 0);
      const std::string text = finder.edUnitName->Text();
      finder.edUnitName->SetText(text.substr(0, static_cast<std::size_t>(finder.edUnitName->SelStart())) +
                                 query.substr(at));
      return;
    }
    std::size_t length = 1;
    while (at + length < query.size() && (static_cast<unsigned char>(query[at + length]) & 0xC0) == 0x80) ++length;
    std::uint16_t key = 'A';
    finder.edUnitNameKeyDown(finder.edUnitName, key, 0);
    const std::string text = finder.edUnitName->Text();
    finder.edUnitName->SetText(text.substr(0, static_cast<std::size_t>(finder.edUnitName->SelStart())) +
                               query.substr(at, length));
    at += length;
  }
}

struct TListedEntry {
  std::string name;
  std::string path;
  bool selected;
};

// A name or path as a field of an entry's line. A file name may hold any byte but '/' and
// NUL: a line break or tab in it is written as \n, \r or \t, and a backslash then as \\,
// so that each entry stays one line of its fields.
std::string LineField(const std::string& text) {
  if (text.find_first_of("\r\n\t") == std::string::npos) return text;
  std::string field;
  for (const char c : text) {
    switch (c) {
    case '\n': field += "\\n"; break;
    case '\r': field += "\\r"; break;
    case '\t': field += "\\t"; break;
    case '\\': field += "\\\\"; break;
    default: field += c;
    }
  }
  return field;
}

void PrintEntries(const std::vector<TListedEntry>& entries, bool json, std::ostream& out) {
  if (!json) {
    for (const TListedEntry& entry : entries)
      out << (entry.selected ? '*' : ' ') << ' ' << LineField(entry.name) << '\t' << LineField(entry.path) << '\n';
    return;
  }
  out << '[';
  for (std::size_t i = 0; i < entries.size(); ++i)
    out << (i == 0 ? "" : ",") << "\n  {\"name\":" << tolvane::JsonString(entries[i].name)
        << ",\"path\":" << tolvane::JsonString(entries[i].path)
        << ",\"selected\":" << (entries[i].selected ? "true" : "false") << '}';
  out << (entries.empty() ? "]\n" : "\n]\n");
}

// Tells each folder the ended search could not read, once over the calls that share told,
// a line each (its name written as the listing writes it); true when the search could not
// read one.
bool TellUnreadableFolders(const TFrmUnitFinder& finder, std::set<std::string>& told) {
  const std::vector<TUnreadableFolder> folders = finder.UnreadableFolders();
  for (const TUnreadableFolder& folder : folders) {
    const std::string shown = folder.Folder == "/" ? folder.Folder : rtl::ExcludeTrailingPathDelimiter(folder.Folder);
    if (told.insert(shown).second)
      Report("cannot read folder " + LineField(shown) + ": " + std::strerror(folder.Error));
  }
  return !folders.empty();
}

// The search run to its end; then every file found in the dialog's order, or, with a query
// typed into the dialog, what its list shows. True when the search could not read a folder
// (told on standard error).
bool PrintSearch(TFrmUnitFinder& finder, const std::string& query, bool json, std::ostream& out) {
  WaitForTheSearch(finder);
  std::set<std::string> told;
  const bool unreadableFolders = TellUnreadableFolders(finder, told);
  std::vector<TListedEntry> entries;
  if (query.empty()) {
    for (int i = 0; i < finder.FoundCount(); ++i) entries.push_back({finder.FoundName(i), finder.FoundPath(i), false});
  } else {
    TypeInto(finder, query);
    for (int row = 0; row < finder.lbUnits->Count(); ++row)
      entries.push_back({finder.ListedName(row), finder.ListedPath(row), finder.lbUnits->Selected(row)});
  }
  PrintEntries(entries, json, out);
  return unreadableFolders;
}

int RunFindUnit(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() > 1) throw UsageError("unexpected operand '" + args.Operands()[1] + "'");
  const std::string query = args.Operands().empty() ? std::string() : args.Operands()[0];
  const auto project = tolvane::ProjectOption(args);

  qputenv("QT_QPA_PLATFORM", "offscreen");
  TReportingUser user;
  const tolvane::TCommandSession session(user, nullptr, OffscreenApplication);
  host::Ide ide(kDialect);
  // The IDE runs without the options it cannot read; the command's output would then be
  // taken for what the stored options give.
  const bool unreadable = TellUnreadableSettings("the search runs without it");
  if (const auto path = args.Value("--library-path")) ide.SetEnvironmentOption("LibraryPath", *path);
  if (const auto path = args.Value("--browsing-path")) ide.SetEnvironmentOption("BrowsingPath", *path);
  if (project) ide.OpenFile(*project, false);

  const auto finder = NewFinder<TCommandLineFinder>(args.Value("--extensions"));
  const bool unreadableFolders = PrintSearch(*finder, query, args.Has("--json"), out);
  return user.Reported || unreadable || unreadableFolders ? 1 : 0;
}

// The Find Project dialog over the folders of the command line in place of the setting's.
// The dialog searches a relative folder as it stands; the command takes it from the
// current folder, as find-unit does, so that each file is printed with its full path.
class TCommandLineProjectFinder : public TFrmProjectFinder {
public:
  explicit TCommandLineProjectFinder(std::optional<std::string> paths)
      : TFrmProjectFinder(nullptr), FPaths(std::move(paths)) {}

  void LoadProjectPath() override {
    if (FPaths) FProjectSearchPath = *FPaths;
    else TFrmProjectFinder::LoadProjectPath();
  }

  void GetSearchDirs(rtl::TStringList& list) override {
    TFrmProjectFinder::GetSearchDirs(list);
    for (int i = 0; i < list.Count(); ++i) list.SetStrings(i, rtl::ExpandFileName(list[i]));
  }

private:
  std::optional<std::string> FPaths;
};

int RunFindProject(const ParsedArgs& args, std::ostream& out) {
  if (args.Operands().size() > 1) throw UsageError("unexpected operand '" + args.Operands()[1] + "'");
  const std::string query = args.Operands().empty() ? std::string() : args.Operands()[0];

  qputenv("QT_QPA_PLATFORM", "offscreen");
  TReportingUser user;
  const tolvane::TCommandSession session(user, nullptr, OffscreenApplication);
  host::Ide ide(kDialect);
  std::unique_ptr<TCommandLineProjectFinder> finder;
  try {
    finder = NewFinder<TCommandLineProjectFinder>(args.Value("--paths"));
  } catch (const rtl::ERegistryException& e) {
    return Report(e.Message());
  }
  const bool unreadableFolders = PrintSearch(*finder, query, args.Has("--json"), out);
  return user.Reported || unreadableFolders ? 1 : 0;
}

// add-unit --find: each UNIT typed into the Add Unit dialog, preset to the part, and what OK
// then gives back. A folder the search could not read is told once over every UNIT.
TFoundUnits FindUnitsAsTyped(const std::string& typed, TUsesPart part, std::set<std::string>& toldFolders) {
  const auto dialog = NewFinder<TFrmUnitAdder>(nullptr);
  dialog->SetUsesTarget(part);
  WaitForTheSearch(*dialog);
  TFoundUnits found;
  found.problemTold = TellUnreadableFolders(*dialog, toldFolders);
  TypeInto(*dialog, typed);
  if (!dialog->btnOK->Enabled()) {
    Report("nothing to add for '" + typed + "': the Add Unit dialog's OK stays disabled");
    return found;
  }
  // With no entry selected, OK gives back what was typed.
  found.asTyped = dialog->lbUnits->SelCount() == 0;
  dialog->btnOK->Click();
  for (int i = 0; i < dialog->SelectedFiles.Count(); ++i) found.entries.push_back(dialog->SelectedFiles[i]);
  return found;
}

int RunAddUnitFind(const ParsedArgs& args, std::ostream& out) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::set<std::string> toldFolders;
  const TUnitFinding finding{OffscreenApplication, [&toldFolders](const std::string& typed, TUsesPart part) {
                               return FindUnitsAsTyped(typed, part, toldFolders);
                             }};
  return AddUnits(args, out, &finding);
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
  if (name == "find-unit") return vantor::RunFindUnit;
  if (name == "find-project") return vantor::RunFindProject;
  if (name == "add-unit") return vantor::RunAddUnitFind;
  if (name == "projects-path list") return vantor::RunProjectsPathList;
  if (name == "projects-path add") return vantor::RunProjectsPathAdd;
  if (name == "projects-path remove") return vantor::RunProjectsPathRemove;
  return nullptr;
}
