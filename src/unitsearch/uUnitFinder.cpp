#include "unitsearch/uUnitFinder.h"

#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSearch.h"
#include "rtl/Paths.h"
#include "rtl/Registry.h"
#include "rtl/TextCase.h"
#include "settings/uSettings.h"
#include "unitsearch/DirectoryScan.h"
#include "vcl/Application.h"
#include "vcl/Dialogs.h"
#include "widgets/FileCtrl.h"
#include "widgets/FormDesign.h"

#include <algorithm>
#include <cerrno>
#include <deque>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using ota::IntfPtr;

constexpr const char* kDesignCaption = "Find Unit  (Running..)";
constexpr const char* kThreadErrorCaption = "Find Unit Thread";
constexpr int kMinimumSize = 200;

constexpr std::uint16_t kBackspace = 8, kDelete = 46, kPageUp = 33, kPageDown = 34, kUp = 38, kDown = 40;

// text with every occurrence of macro replaced by value, the macro's letters matched
// without regard to case.
std::string ReplaceMacro(const std::string& text, const std::string& macro, const std::string& value) {
  if (macro.empty()) return text;
  // The first character in either case: a search path is long, and the macro is rare.
  const char lower = rtl::AsciiLowerChar(macro[0]);
  const char first[] = {lower, lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower, '\0'};
  std::string result;
  std::size_t done = 0;
  for (std::size_t at = text.find_first_of(first); at != std::string::npos; at = text.find_first_of(first, at)) {
    if (rtl::SameText(std::string_view(text).substr(at, macro.size()), macro)) {
      result.append(text, done, at - done).append(value);
      done = at += macro.size();
    } else {
      ++at;
    }
  }
  return result.append(text, done);
}

std::string EnvironmentOption(const char* name) {
  const IntfPtr<ota::IOTAServices> services = IDEService<ota::IOTAServices>();
  const IntfPtr<ota::IOTAOptions> options = services->GetEnvironmentOptions();
  return options ? options->GetOptionValue(name) : std::string();
}

IntfPtr<ota::IOTAProject> ActiveProject() {
  IntfPtr<ota::IOTAProject> project;
  FindActiveProject(project);
  return project;
}

// The path box: an edit box without a border, read-only, on the dialog's background.
[[maybe_unused]] void DesignFullPath(vcl::TEdit* box) {
  box->SetBorder(false);
  box->SetReadOnly(true);
  box->SetParentColor(true);
}
[[maybe_unused]] void DesignFullPath(vcl::TLabel* label) { label->SetAutoSize(false); }

[[maybe_unused]] void ShowText(vcl::TEdit* box, const std::string& text) { box->SetText(text); }
[[maybe_unused]] void ShowText(vcl::TLabel* label, const std::string& text) { label->SetCaption(text); }

// Searches whose dialog went while the dialog's thread was running one of their procedures
// (the error box, say), where they cannot be waited for. Each is terminated and touches
// nothing of its dialog once that procedure returns, and is freed here once it has ended.
// Only the dialogs' thread touches the list.
std::vector<std::unique_ptr<TVantorsThread>>& LeftSearches() {
  static std::vector<std::unique_ptr<TVantorsThread>> searches;
  return searches;
}

// A folder that is not there (ENOENT), or a path that names no folder (ENOTDIR), is no
// folder that could not be read: a search path may well list one.
bool IsMissingFolder(int error) { return error == ENOENT || error == ENOTDIR; }

void FreeEndedSearches() {
  std::erase_if(LeftSearches(), [](const std::unique_ptr<TVantorsThread>& search) { return search->Finished(); });
}

} // namespace

TVantorsThread::TVantorsThread(TFrmUnitFinder* finder) : rtl::TThread(false), FFinder(finder) {}

void TVantorsThread::Execute() {
  std::string failure;
  try {
    Search();
    return;
  } catch (const rtl::Exception& e) {
    failure = e.Message();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The box is the window system's, so it is shown on the dialog's thread; the search waits
  // for the user's OK as it would for its own box.
  Synchronize([&] { vcl::MessageBox(failure, kThreadErrorCaption, vcl::MB_OK | vcl::MB_ICONERROR); });
}

void TVantorsThread::Search() {
  const TSearchPlan& plan = FFinder->FPlan;
  if (!plan.Failure.empty()) throw rtl::Exception(plan.Failure);
  if (Terminated()) return;

  for (const std::string& fileName : plan.ModuleFiles) {
    const std::string extension = rtl::LowerCase(rtl::ExtractFileExt(fileName));
    if (!std::binary_search(plan.Extensions.begin(), plan.Extensions.end(), extension)) continue;
    FFinder->AddFile(rtl::ExtractFileName(fileName), rtl::IncludeTrailingPathDelimiter(rtl::ExtractFilePath(fileName)));
    if (Terminated()) break;
  }

  TFolderScanner scanner;
  TVisitedFolders visited;
  const auto stopRequested = [this] { return Terminated(); };
  std::deque<std::string> folders(plan.Folders.begin(), plan.Folders.end());
  while (!folders.empty()) {
    const std::string folder = std::move(folders.front());
    folders.pop_front();
    if (plan.SubFolders) visited.Enter(folder);
    scanner.Scan(folder, plan.Extensions, stopRequested,
                 [&](const std::string& name) { FFinder->AddFile(name, folder); });
    if (const int error = scanner.ReadError(); error != 0 && !IsMissingFolder(error))
      FFinder->FolderUnreadable(folder, error);
    if (Terminated()) return;
    if (plan.SubFolders && AppendSubFolders(folder, visited, folders, stopRequested)) return;
  }

  FFinder->AddProjectFile();
  FFinder->FilesAdded();
  Synchronize([this] { RefreshList(); });
  Synchronize([this] { SearchDone(); });
}

void TVantorsThread::RefreshList() {
  if (FFinder->lbUnits->SelCount() > 0) return;
  const std::string text = FFinder->edUnitName->Text();
  FFinder->ApplyFilter(text.substr(0, static_cast<std::size_t>(FFinder->edUnitName->SelStart())));
}

void TVantorsThread::SearchDone() { FFinder->SetCaption(FFinder->GetTitle()); }

TFrmUnitFinder::TFrmUnitFinder(vcl::TComponent* owner) : vcl::TForm(owner) {
  SetName("FrmUnitFinder");
  SetCaption(kDesignCaption);
  SetBorderStyle(vcl::TFormBorderStyle::bsSizeable);
  SetPosition(vcl::TPosition::poScreenCenter);
  SetFont({"MS Sans Serif", 8});
  SetConstraints(kMinimumSize, kMinimumSize);
  SetBounds(Left(), Top(), 302, 334);

  const vcl::TControlDesign design[] = {
      {.Field = edUnitName, .Name = "edUnitName", .Bounds = {8, 9, 277, 21},
       .Anchors = vcl::akLeft | vcl::akTop | vcl::akRight, .TabOrder = 0},
      {.Field = lbUnits, .Name = "lbUnits", .Bounds = {7, 56, 279, 212},
       .Anchors = vcl::akLeft | vcl::akTop | vcl::akRight | vcl::akBottom, .TabOrder = 1, .MultiSelect = true},
      {.Field = btnOK, .Name = "btnOK", .Text = "OK", .Bounds = {130, 275, 75, 25},
       .Anchors = vcl::akRight | vcl::akBottom, .TabOrder = 2, .Default = true},
      {.Field = btnCancel, .Name = "btnCancel", .Text = "Cancel", .Bounds = {210, 275, 75, 25},
       .Anchors = vcl::akRight | vcl::akBottom, .TabOrder = 3, .Cancel = true, .ModalResult = vcl::mrCancel},
      {.Field = lblFullPath, .Name = "lblFullPath", .Bounds = {9, 36, 262, 13},
       .Anchors = vcl::akLeft | vcl::akTop | vcl::akRight, .TabOrder = kBuild.fullPathInEditBox ? 4 : -1},
  };
  vcl::CreateControls(*this, design);
  btnOK->SetEnabled(false);
  DesignFullPath(lblFullPath);
  if constexpr (kBuild.fullPathInEditBox)
    lblFullPath->SetOnEnter([this](rtl::TObject* sender) { lblFullPathEnter(sender); });

  edUnitName->SetOnChange([this](rtl::TObject* sender) { edUnitNameChange(sender); });
  edUnitName->SetOnKeyDown(
      [this](rtl::TObject* sender, std::uint16_t& key, vcl::TShiftState shift) { edUnitNameKeyDown(sender, key, shift); });
  lbUnits->SetOnData([this](int row) { return ListedName(row); });
  lbUnits->SetOnClick([this](rtl::TObject* sender) { lbUnitsClick(sender); });
  lbUnits->SetOnDblClick([this](rtl::TObject* sender) { lbUnitsDblClick(sender); });
  btnOK->SetOnClick([this](rtl::TObject* sender) { btnOKClick(sender); });
  SetOnResize([this](rtl::TObject* sender) { FormResize(sender); });

  // The folder that holds the folder of the program.
  FRootDir = rtl::ExcludeTrailingPathDelimiter(
      rtl::ExtractFilePath(rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(vcl::Application->ExeName()))));
}

void TFrmUnitFinder::AfterConstruction() {
  LoadWindowSize();
  BeforeFirstSearch();
  StartSearch();
}

void TFrmUnitFinder::BeforeFirstSearch() {}

void TFrmUnitFinder::BeforeDestruction() {
  StopSearch();
  SaveWindowSize();
}

void TFrmUnitFinder::operator delete(TFrmUnitFinder* finder, std::destroying_delete_t) {
  finder->BeforeDestruction();
  void* storage = dynamic_cast<void*>(finder);
  finder->~TFrmUnitFinder();
  ::operator delete(storage);
}

TFrmUnitFinder::~TFrmUnitFinder() { StopSearch(); }

std::string TFrmUnitFinder::GetTitle() { return "Find Unit"; }

void TFrmUnitFinder::GetExtensions(rtl::TStringList& list) {
  // Settings that cannot be read at all leave the search the default extensions, as the IDE
  // goes on without them; a value of another type fails the search.
  try {
    list.SetCommaText(ReadFindExtensions());
  } catch (const ESettingsUnreadable&) {
    list.SetCommaText(kDefaultFindExtensions);
  }
}

void TFrmUnitFinder::GetSearchDirs(rtl::TStringList& list) {
  std::string library = EnvironmentOption("LibraryPath");
  std::string browsing = EnvironmentOption("BrowsingPath");
  if constexpr (kBuild.libraryKey != nullptr) {
    rtl::TRegistry registry(rtl::KEY_READ);
    if (registry.OpenKeyReadOnly(kBuild.libraryKey)) {
      library += ";" + registry.ReadString("Search Path");
      browsing += ";" + registry.ReadString("Browsing Path");
    }
  }
  const IntfPtr<ota::IOTAProject> project = ActiveProject();
  std::string unitDirs;
  if (project) {
    const IntfPtr<ota::IOTAOptions> options = project->GetProjectOptions();
    if (options) unitDirs = options->GetOptionValue("UnitDir");
  }
  std::string path = IncludeBrowsingPath() ? library + ";" + browsing + ";" + unitDirs : library + ";" + unitDirs;
  if (project) path = rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(project->GetFileName())) + ";" + path;
  path = ReplaceMacro(path, kBuild.rootMacro, FRootDir);

  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(';', start), path.size());
    if (end > start) list.Add(rtl::IncludeTrailingPathDelimiter(rtl::ExpandFileName(path.substr(start, end - start))));
    start = end + 1;
  }
}

bool TFrmUnitFinder::SearchSubDirs() { return false; }
bool TFrmUnitFinder::IncludeBrowsingPath() { return true; }
bool TFrmUnitFinder::AcceptTypedName() { return false; }
bool TFrmUnitFinder::KeepExtension() { return true; }

void TFrmUnitFinder::AddProjectFile() {
  const std::string& project = FPlan.ProjectFile;
  if (!project.empty())
    AddFile(rtl::ExtractFileName(project), rtl::IncludeTrailingPathDelimiter(rtl::ExtractFilePath(project)));
}

std::string TFrmUnitFinder::ClassName() const { return "TFrmUnitFinder"; }

std::string TFrmUnitFinder::ActiveProjectFile() const {
  const IntfPtr<ota::IOTAProject> project = ActiveProject();
  return project ? project->GetFileName() : std::string();
}

// What the search would read from its thread, read here on the dialog's.
TSearchPlan TFrmUnitFinder::MakePlan() {
  TSearchPlan plan;
  try {
    rtl::TStringList folders;
    GetSearchDirs(folders);
    for (int i = 0; i < folders.Count(); ++i) plan.Folders.push_back(folders[i]);
    if constexpr (kBuild.projectSearchDescends) plan.SubFolders = SearchSubDirs();

    rtl::TStringList extensions;
    GetExtensions(extensions);
    for (int i = 0; i < extensions.Count(); ++i) plan.Extensions.push_back(rtl::LowerCase(extensions[i]));
    std::sort(plan.Extensions.begin(), plan.Extensions.end(),
              [](const std::string& a, const std::string& b) { return rtl::CompareText(a, b) < 0; });

    if (const IntfPtr<ota::IOTAProject> project = ActiveProject()) {
      for (int32_t i = 0; i < project->GetModuleCount(); ++i) {
        const IntfPtr<ota::IOTAModuleInfo> module = project->GetModule(i);
        const std::string fileName = module ? module->GetFileName() : std::string();
        if (!fileName.empty()) plan.ModuleFiles.push_back(fileName);
      }
      plan.ProjectFile = project->GetFileName();
    }
    plan.KeepExtension = KeepExtension();
  } catch (const rtl::Exception& e) {
    plan.Failure = e.Message();
  }
  return plan;
}

void TFrmUnitFinder::StartSearch() {
  StopSearch();
  {
    rtl::TCriticalSectionGuard guard(FLock);
    FNames.Clear();
    FUnreadable.clear();
  }
  // The rows name entries of the store that is now empty.
  FListed.clear();
  FFirstPrefixRow = -1;
  lbUnits->SetCount(0);
  FPlan = MakePlan();
  FThread = rtl::NewThread<TVantorsThread>(this);
}

void TFrmUnitFinder::StopSearch() {
  FreeEndedSearches();
  if (!FThread) return;
  FThread->Terminate();
  if (FThread->ProcedureRunning()) {
    LeftSearches().push_back(std::move(FThread));
    return;
  }
  FThread->WaitFor();
  FThread.reset();
}

bool TFrmUnitFinder::Searching() const { return FThread && !FThread->Finished(); }

void TFrmUnitFinder::AddFile(const std::string& fileName, const std::string& folder) {
  std::string_view name = fileName;
  if (!FPlan.KeepExtension) name = name.substr(0, name.rfind('.'));
  rtl::TCriticalSectionGuard guard(FLock);
  FNames.Add(name, fileName, folder);
}

void TFrmUnitFinder::FolderUnreadable(const std::string& folder, int error) {
  rtl::TCriticalSectionGuard guard(FLock);
  FUnreadable.push_back({folder, error});
}

std::vector<TUnreadableFolder> TFrmUnitFinder::UnreadableFolders() const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FUnreadable;
}

void TFrmUnitFinder::FilesAdded() {
  rtl::TCriticalSectionGuard guard(FLock);
  FNames.PrepareFilter();
}

int TFrmUnitFinder::FoundCount() const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FNames.Count();
}

std::string TFrmUnitFinder::FoundName(int index) const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FNames.Name(index);
}

std::string TFrmUnitFinder::FoundPath(int index) const {
  rtl::TCriticalSectionGuard guard(FLock);
  return FPaths[index];
}

std::string TFrmUnitFinder::ListedName(int row) const {
  if (row < 0 || row >= static_cast<int>(FListed.size())) return {};
  rtl::TCriticalSectionGuard guard(FLock);
  return std::string(FNames.NameOf(FListed[static_cast<std::size_t>(row)]));
}

std::string TFrmUnitFinder::ListedPath(int row) const {
  if (row < 0 || row >= static_cast<int>(FListed.size())) return {};
  rtl::TCriticalSectionGuard guard(FLock);
  return FNames.PathOf(FListed[static_cast<std::size_t>(row)]);
}

void TFrmUnitFinder::ApplyFilter(const std::string& text) {
  SetFullPath("");
  FillList(text);
  if (FFirstPrefixRow >= 0) {
    lbUnits->SetItemIndex(FFirstPrefixRow);
    ShowFullPath();
    if (FAutoComplete) {
      SetEditText(ListedName(FFirstPrefixRow));
      const int typed = static_cast<int>(text.size());
      edUnitName->SetSelection(typed, static_cast<int>(edUnitName->Text().size()) - typed);
    }
  } else if constexpr (kBuild.selectsInnerMatch) {
    if (lbUnits->Count() > 0) {
      lbUnits->SetItemIndex(0);
      ShowFullPath();
    }
  }
  UpdateOKButton();
}

void TFrmUnitFinder::FillList(const std::string& text) {
  {
    rtl::TCriticalSectionGuard guard(FLock);
    // Room for every name at once: growing by steps would copy and fault in the list's
    // pages within the keystroke, some milliseconds over a million names.
    FListed.reserve(static_cast<std::size_t>(FNames.Count()));
    FFirstPrefixRow = FNames.Filter(text, FListed);
  }
  lbUnits->SetCount(static_cast<int>(FListed.size()));
}

void TFrmUnitFinder::SetEditText(const std::string& text) {
  edUnitName->SetOnChange(nullptr);
  struct TReattach {
    TFrmUnitFinder* finder;
    ~TReattach() {
      finder->edUnitName->SetOnChange([f = finder](rtl::TObject* sender) { f->edUnitNameChange(sender); });
    }
  } reattach{this};
  edUnitName->SetText(text);
  edUnitName->SelectAll();
}

void TFrmUnitFinder::ShowFullPath() {
  if (lbUnits->SelCount() == 0 || lbUnits->ItemIndex() < 0) return;
  std::string path;
  {
    rtl::TCriticalSectionGuard guard(FLock);
    const int i = FNames.IndexOf(ListedName(lbUnits->ItemIndex()));
    if (i < 0) return;
    path = FPaths[i];
  }
  if constexpr (kBuild.fullPathInEditBox) {
    if (lblFullPath->Focused()) {
      SetFullPath(path);
      return;
    }
  }
  SetFullPath(vcl::MinimizeName(path, Font(), lblFullPath->Width()));
}

void TFrmUnitFinder::SetFullPath(const std::string& text) { ShowText(lblFullPath, text); }

void TFrmUnitFinder::UpdateOKButton() {
  btnOK->SetEnabled(lbUnits->SelCount() > 0 || (AcceptTypedName() && !rtl::Trim(edUnitName->Text()).empty()));
}

int TFrmUnitFinder::IndexOfName(const std::string& name, const rtl::TStringList& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (rtl::SameText(list[i], name)) return i;
  return -1;
}

void TFrmUnitFinder::edUnitNameChange(rtl::TObject*) { ApplyFilter(edUnitName->Text()); }

void TFrmUnitFinder::edUnitNameKeyDown(rtl::TObject*, std::uint16_t& key, vcl::TShiftState) {
  FAutoComplete = key != kBackspace && key != kDelete;
  if (key != kPageUp && key != kPageDown && key != kUp && key != kDown) return;
  if (lbUnits->Count() >= 2) {
    lbUnits->PressKey(key);
  } else if (lbUnits->Count() == 1) {
    lbUnits->SetItemIndex(0);
    lbUnitsClick(lbUnits);
  }
  key = 0;
}

void TFrmUnitFinder::lbUnitsClick(rtl::TObject*) {
  if (lbUnits->SelCount() > 0 && lbUnits->ItemIndex() >= 0) {
    SetEditText(ListedName(lbUnits->ItemIndex()));
    ShowFullPath();
  }
  UpdateOKButton();
}

void TFrmUnitFinder::lbUnitsDblClick(rtl::TObject*) {
  if (lbUnits->SelCount() > 0 && lbUnits->ItemIndex() >= 0) {
    SetEditText(ListedName(lbUnits->ItemIndex()));
    btnOK->Click();
  }
  UpdateOKButton();
}

void TFrmUnitFinder::btnOKClick(rtl::TObject*) {
  StopSearch();
  // The names of the store are unique without regard to case, so the sorted look-up finds
  // the entry that a walk from the start would.
  for (const int row : lbUnits->SelectedIndices()) {
    const int i = FNames.IndexOf(ListedName(row));
    if (i != -1) SelectedFiles.Add(FPaths[i]);
  }
  SetModalResult(vcl::mrOk);
}

void TFrmUnitFinder::FormResize(rtl::TObject*) { ShowFullPath(); }
void TFrmUnitFinder::lblFullPathEnter(rtl::TObject*) { ShowFullPath(); }

void TFrmUnitFinder::LoadWindowSize() {
  FOpenedWidth = Width();
  FOpenedHeight = Height();
  rtl::TRegistry registry(rtl::KEY_READ);
  if (!registry.OpenKey(kSettingsKey, false)) return;
  // A value of another type is as good as none: the dialog opens at its designed size. So is
  // one that another program changes between its type and its value.
  const auto stored = [&](const std::string& name, int fallback) {
    try {
      return registry.GetDataType(name) == rtl::TRegDataType::rdInteger ? registry.ReadInteger(name) : fallback;
    } catch (const rtl::ERegistryException&) {
      return fallback;
    }
  };
  SetBounds(Left(), Top(), stored(ClassName() + "-Width", Width()), stored(ClassName() + "-Height", Height()));
  FOpenedWidth = Width();
  FOpenedHeight = Height();
}

void TFrmUnitFinder::SaveWindowSize() {
  // A dialog that closes at the size it opened with has nothing to keep: a search run from
  // the command line leaves the settings as they were.
  if (Width() == FOpenedWidth && Height() == FOpenedHeight) return;
  try {
    rtl::TRegistry registry(rtl::KEY_READ_WRITE);
    if (!registry.OpenKey(kSettingsKey, true)) return;
    registry.WriteInteger(ClassName() + "-Width", Width());
    registry.WriteInteger(ClassName() + "-Height", Height());
  } catch (const rtl::Exception&) {
    // A size that cannot be kept is not worth a message as the dialog goes.
  }
}

void TFrmUnitFinder::WMSizing(int edge, vcl::TRect& rect) {
  if (rect.Right - rect.Left < MinWidth()) {
    if (edge == vcl::WMSZ_RIGHT || edge == vcl::WMSZ_TOPRIGHT || edge == vcl::WMSZ_BOTTOMRIGHT)
      rect.Right = rect.Left + MinWidth();
    else
      rect.Left = rect.Right - MinWidth();
  }
  if (rect.Bottom - rect.Top < MinHeight()) {
    if (edge == vcl::WMSZ_BOTTOM || edge == vcl::WMSZ_BOTTOMLEFT || edge == vcl::WMSZ_BOTTOMRIGHT)
      rect.Bottom = rect.Top + MinHeight();
    else
      rect.Top = rect.Bottom - MinHeight();
  }
}

void ExecuteFindUnit() {
  const std::unique_ptr<TFrmUnitFinder> dialog = NewFinder<TFrmUnitFinder>(nullptr);
  if (dialog->ShowModal() != vcl::mrOk) return;
  const int count = dialog->SelectedFiles.Count();
  for (int i = 0; i < count; ++i) OpenAndShowFile(dialog->SelectedFiles[i]);
}

} // namespace vantor::inline VANTOR_BUILD_NS
