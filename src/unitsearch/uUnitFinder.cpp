#include "unitsearch/uUnitFinder.h"

#include "ide/uIDEHelpers.h"
#include "rtl/Exceptions.h"
#include "rtl/Registry.h"
#include "rtl/TextCase.h"
#include "settings/uSettings.h"
#include "vcl/Dialogs.h"
#include "widgets/FileCtrl.h"
#include "widgets/FormDesign.h"

#include <algorithm>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

constexpr const char* kDesignCaption = "Find Unit  (Running..)";
constexpr int kMinimumSize = 200;

constexpr std::uint16_t kBackspace = 8, kDelete = 46, kPageUp = 33, kPageDown = 34, kUp = 38, kDown = 40;

// The path box: an edit box without a border, read-only, on the dialog's background.
[[maybe_unused]] void DesignFullPath(vcl::TEdit* box) {
  box->SetBorder(false);
  box->SetReadOnly(true);
  box->SetParentColor(true);
}
// Overload for a path box that is a label. Its width must not follow its text, because
// ShowFullPath shortens the path to that width.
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

void FreeEndedSearches() {
  // Called at the start of every StopSearch, so a search left behind by one dialog is freed when a
  // later one starts or stops.
  std::erase_if(LeftSearches(), [](const std::unique_ptr<TVantorsThread>& search) { return search->Finished(); });
}

} // namespace

TVantorsThread::TVantorsThread(TFrmUnitFinder* finder) : TSearchThread(finder->FPlan, *this), FFinder(finder) {}

void TVantorsThread::AddFile(const std::string& fileName, const std::string& folder) { FFinder->AddFile(fileName, folder); }

void TVantorsThread::FolderUnreadable(const std::string& folder, int error) {
  FFinder->FFound.FolderUnreadable(folder, error);
}

void TVantorsThread::AddProjectFile(const TSearchPlan&) { FFinder->AddProjectFile(); }

void TVantorsThread::SearchCompleted() {
  FFinder->FilesAdded();
  Synchronize([this] { RefreshList(); });
  Synchronize([this] { SearchDone(); });
}

void TVantorsThread::SearchFailed(const std::string& message) {
  // The box is the window system's, so it is shown on the dialog's thread; the search waits
  // for the user's OK as it would for its own box.
  Synchronize([&] { vcl::MessageBox(message, kSearchFailedCaption, vcl::MB_OK | vcl::MB_ICONERROR); });
}

void TVantorsThread::RefreshList() {
  // A row the user has selected is left alone; the names found since then show up at the next
  // filtering.
  if (FFinder->lbUnits->SelCount() > 0) return;
  const std::string text = FFinder->edUnitName->Text();
  // Filters by the text before the caret or selection, because what follows may be a completion.
  // With "SysUtils" in the box and "Utils" selected, SelStart is 3 and the filter is "Sys".
  FFinder->ApplyFilter(text.substr(0, static_cast<std::size_t>(FFinder->edUnitName->SelStart())));
}

void TVantorsThread::SearchDone() { FFinder->SetCaption(FFinder->GetTitle()); }

TFrmUnitFinder::TFrmUnitFinder(vcl::TComponent* owner) : TFrmUnitFinder(owner, kFindUnitSearch) {}

TFrmUnitFinder::TFrmUnitFinder(vcl::TComponent* owner, const TSearchKind& kind) : vcl::TForm(owner), FKind(kind) {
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

  FRootDir = IdeRootDir();
}

// Needs the complete object, since the steps below call ClassName, GetSearchDirs and other virtual
// methods. BeforeFirstSearch is the last chance for a derived dialog to set what the plan will
// read.
void TFrmUnitFinder::AfterConstruction() {
  LoadWindowSize();
  BeforeFirstSearch();
  StartSearch();
}

void TFrmUnitFinder::BeforeFirstSearch() {}

void TFrmUnitFinder::BeforeDestruction() {
  // Stopped while the derived part still exists, because the running search calls AddProjectFile
  // and GetTitle, which are virtual. SaveWindowSize needs the derived ClassName in the same way.
  StopSearch();
  SaveWindowSize();
}

// A destroying delete runs before the destructor, which lets BeforeDestruction see the whole
// object. In return it must call the destructor itself and free the storage.
void TFrmUnitFinder::operator delete(TFrmUnitFinder* finder, std::destroying_delete_t) {
  finder->BeforeDestruction();
  // The start of the complete object, whatever base the pointer names. It is taken before the
  // destructor runs, as the cast needs a live object.
  void* storage = dynamic_cast<void*>(finder);
  finder->~TFrmUnitFinder();
  ::operator delete(storage);
}

// After BeforeDestruction there is no thread left to stop here. The call matters for an object
// that goes without passing through operator delete, as when a derived constructor throws.
TFrmUnitFinder::~TFrmUnitFinder() { StopSearch(); }

std::string TFrmUnitFinder::GetTitle() { return FKind.Title; }

void TFrmUnitFinder::GetExtensions(rtl::TStringList& list) {
  list.Clear();
  for (const std::string& extension : KindExtensions(FKind)) list.Add(extension);
}

void TFrmUnitFinder::GetSearchDirs(rtl::TStringList& list) {
  for (const std::string& folder : IdeSearchFolders(IncludeBrowsingPath(), FRootDir)) list.Add(folder);
}

bool TFrmUnitFinder::SearchSubDirs() { return FKind.SearchSubDirs; }
bool TFrmUnitFinder::IncludeBrowsingPath() { return FKind.IncludeBrowsingPath; }
bool TFrmUnitFinder::AcceptTypedName() { return FKind.AcceptTypedName; }
bool TFrmUnitFinder::KeepExtension() { return FKind.KeepExtension; }

void TFrmUnitFinder::AddProjectFile() { FFound.AddProjectFile(FPlan); }

std::string TFrmUnitFinder::ClassName() const { return "TFrmUnitFinder"; }

TSearchSteering TFrmUnitFinder::Steering() {
  TSearchSteering steering;
  rtl::TStringList folders;
  GetSearchDirs(folders);
  steering.Folders = ListEntries(folders);
  if constexpr (kBuild.projectSearchDescends) steering.SubFolders = SearchSubDirs();
  rtl::TStringList extensions;
  GetExtensions(extensions);
  steering.Extensions = ListEntries(extensions);
  steering.KeepExtension = KeepExtension();
  // The last step is AddProjectFile's, which lists the plan's project file where the kind does.
  steering.ListsProjectFile = FKind.ListsProjectFile;
  return steering;
}

void TFrmUnitFinder::StartSearch() {
  StopSearch();
  // The rows name entries of the store that is about to be emptied.
  FListing = {};
  lbUnits->SetCount(0);
  FPlan = PlanSearch([this] { return Steering(); });
  FFound.Clear(FPlan.KeepExtension);
  FThread = rtl::NewThread<TVantorsThread>(this);
}

void TFrmUnitFinder::StopSearch() {
  FreeEndedSearches();
  if (!FThread) return;
  FThread->Terminate();
  // Waiting would never end in this case: the procedure runs on this very thread, further up the
  // stack, and the search cannot finish until it returns. Moving the pointer out leaves FThread
  // empty, so the dialog counts as not searching.
  if (FThread->ProcedureRunning()) {
    LeftSearches().push_back(std::move(FThread));
    return;
  }
  FThread->WaitFor();
  FThread.reset();
}

bool TFrmUnitFinder::Searching() const { return FThread && !FThread->Finished(); }

void TFrmUnitFinder::AddFile(const std::string& fileName, const std::string& folder) { FFound.AddFile(fileName, folder); }

std::vector<TUnreadableFolder> TFrmUnitFinder::UnreadableFolders() const { return FFound.UnreadableFolders(); }

void TFrmUnitFinder::FilesAdded() { FFound.PrepareFilter(); }

int TFrmUnitFinder::FoundCount() const { return FFound.Count(); }
std::string TFrmUnitFinder::FoundName(int index) const { return FFound.Name(index); }
std::string TFrmUnitFinder::FoundPath(int index) const { return FFound.Path(index); }

std::string TFrmUnitFinder::ListedName(int row) const {
  if (row < 0 || row >= static_cast<int>(FListing.Rows.size())) return {};
  return FFound.NameOf(FListing.Rows[static_cast<std::size_t>(row)]);
}

std::string TFrmUnitFinder::ListedPath(int row) const {
  if (row < 0 || row >= static_cast<int>(FListing.Rows.size())) return {};
  return FFound.PathOf(FListing.Rows[static_cast<std::size_t>(row)]);
}

void TFrmUnitFinder::ApplyFilter(const std::string& text) {
  SetFullPath("");
  FillList(text);
  if (FListing.Selected >= 0) {
    lbUnits->SetItemIndex(FListing.Selected);
    ShowFullPath();
    if (FListing.Completes && FAutoComplete) {
      SetEditText(ListedName(FListing.Selected));
      const int typed = static_cast<int>(text.size());
      edUnitName->SetSelection(typed, static_cast<int>(edUnitName->Text().size()) - typed);
    }
  }
  UpdateOKButton();
}

void TFrmUnitFinder::FillList(const std::string& text) {
  FFound.List(text, kBuild.selectsInnerMatch, FListing);
  lbUnits->SetCount(static_cast<int>(FListing.Rows.size()));
}

void TFrmUnitFinder::SetEditText(const std::string& text) {
  // With the handler attached, setting the text would run ApplyFilter again and filter by the
  // completed name. The guard object attaches it again even when SetText throws.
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
  const std::string path = ListedPath(lbUnits->ItemIndex());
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
  btnOK->SetEnabled(CanConfirm(lbUnits->SelCount() > 0, AcceptTypedName(), edUnitName->Text()));
}

int TFrmUnitFinder::IndexOfName(const std::string& name, const rtl::TStringList& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (rtl::SameText(list[i], name)) return i;
  return -1;
}

void TFrmUnitFinder::edUnitNameChange(rtl::TObject*) { ApplyFilter(edUnitName->Text()); }

void TFrmUnitFinder::edUnitNameKeyDown(rtl::TObject*, std::uint16_t& key, vcl::TShiftState) {
  // Set before the text changes, for the ApplyFilter call that the change brings.
  FAutoComplete = key != kBackspace && key != kDelete;
  if (key != kPageUp && key != kPageDown && key != kUp && key != kDown) return;
  // The arrow and page keys move through the list while the focus stays in the edit box. A single
  // row is selected directly and treated as clicked. The key is then set to 0, even for an empty
  // list, so that the edit box does not act on it too.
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
    // Does not filter again, so the list stays as it was while the box takes the clicked name.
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
  for (const int row : lbUnits->SelectedIndices()) SelectedFiles.Add(ListedPath(row));
  SetModalResult(vcl::mrOk);
}

// The shortened path depends on the width of the box, so it is worked out again.
void TFrmUnitFinder::FormResize(rtl::TObject*) { ShowFullPath(); }
void TFrmUnitFinder::lblFullPathEnter(rtl::TObject*) { ShowFullPath(); }

void TFrmUnitFinder::LoadWindowSize() {
  // Set first for the early return below, when there are no settings yet, and again after
  // SetBounds from the size the dialog really took. SaveWindowSize compares with these values.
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
  // ClassName is part of the value's name, so a derived dialog such as TFrmUnitAdder keeps its own
  // size.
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

// Holds the dragged edge at the minimum size while the opposite one stays put. With a minimum
// width of 200 and a rect from 100 to 250, dragging the right edge gives 100 to 300, and dragging
// the left one gives 50 to 250.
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
  // btnOKClick has filled the list with full paths before the dialog closed; a cancelled dialog
  // has already returned above.
  const int count = dialog->SelectedFiles.Count();
  for (int i = 0; i < count; ++i) OpenAndShowFile(dialog->SelectedFiles[i]);
}

} // namespace vantor::inline VANTOR_BUILD_NS
