#include "projectsearch/uProjectFinder.h"

#include "ide/OTAQuery.h"
#include "projectsearch/uFrmProjectsPath.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "settings/uSettings.h"
#include "vcl/Dialogs.h"
#include "widgets/FormDesign.h"

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

constexpr const char* kTitle = kFindProjectSearch.Title;

} // namespace

TFrmProjectFinder::TFrmProjectFinder(vcl::TComponent* owner) : TFrmUnitFinder(owner, kFindProjectSearch) {
  SetName("FrmProjectFinder");
  // The build that does not descend searches only the listed folders, which is quick
  // enough to show no running mark.
  SetCaption(kBuild.projectSearchDescends ? "Find Project  (Running..)" : kTitle);
  SetBounds(Left(), Top(), 305, 340);
  // As designed at this size: the wider form does not move the buttons.
  lbUnits->SetBounds(7, 56, 279, 215);
  btnOK->SetBounds(130, 278, 75, 25);
  btnCancel->SetBounds(210, 278, 75, 25);

  // Placed fourth in the tab order, it puts the path box fifth.
  const vcl::TControlDesign design[] = {
      {.Field = btnPath, .Name = "btnPath", .Text = "&Path...", .Bounds = {8, 278, 48, 25},
       .Anchors = vcl::akLeft | vcl::akBottom, .TabOrder = 4},
  };
  vcl::CreateControls(*this, design);
  btnPath->SetOnClick([this](rtl::TObject* sender) { btnPathClick(sender); });
}

void TFrmProjectFinder::BeforeFirstSearch() { LoadProjectPath(); }

void TFrmProjectFinder::GetSearchDirs(rtl::TStringList& list) {
  list.Clear();
  for (const std::string& folder : ProjectSearchFolders(FProjectSearchPath)) list.Add(folder);
}

void TFrmProjectFinder::GetExtensions(rtl::TStringList& list) {
  list.Clear();
  for (const std::string& extension : ProjectSearchExtensions()) list.Add(extension);
}

std::string TFrmProjectFinder::ClassName() const { return "TFrmProjectFinder"; }

void TFrmProjectFinder::LoadProjectPath() { FProjectSearchPath = ReadProjectSearchPath(); }

void TFrmProjectFinder::SaveProjectPath() { WriteProjectSearchPath(FProjectSearchPath); }

void TFrmProjectFinder::btnPathClick(rtl::TObject*) {
  TFrmProjectsPath paths(nullptr, kOffersSubDirs);
  paths.SetPaths(FProjectSearchPath);
  // The edit box's selection marks where the typed text ends and the completion begins,
  // which the search's last refresh reads; the edit box drops it when the other dialog
  // takes the focus.
  const int typedEnd = edUnitName->SelStart(), completed = edUnitName->SelLength();
  const vcl::TModalResult result = paths.ShowModal();
  edUnitName->SetSelection(typedEnd, completed);
  if (result != vcl::mrOk) return;
  StopSearch();
  FProjectSearchPath = paths.Paths();
  // An empty text lists nothing: the list, the path under the edit box and "OK" follow
  // the store that is about to be emptied.
  ApplyFilter("");
  try {
    SaveProjectPath();
  } catch (const rtl::Exception& e) {
    // The list stays empty and no search starts until the folders are confirmed again;
    // the dialog stays open with what the last search found.
    vcl::MessageBox("The project directories were not saved: " + e.Message(), kTitle,
                    vcl::MB_OK | vcl::MB_ICONERROR);
    // The search that was stopped was the first, whose end would have taken the running
    // mark away: no search runs now.
    SetCaption(GetTitle());
    return;
  }
  StartSearch();
}

void ExecuteFindProject() {
  const std::unique_ptr<TFrmProjectFinder> dialog = NewFinder<TFrmProjectFinder>(nullptr);
  // OK is enabled only with an entry selected, and each listed entry has its path; a list
  // that is empty all the same opens nothing.
  if (dialog->ShowModal() != vcl::mrOk || dialog->SelectedFiles.Count() == 0) return;
  const std::string file = dialog->SelectedFiles[0];
  const ota::IntfPtr<ota::IOTAActionServices> actions = IDEService<ota::IOTAActionServices>();
  if (rtl::HasFileExt(file, ".bpg") || rtl::HasFileExt(file, ".lpg")) actions->OpenFile(file);
  else actions->OpenProject(file, true);
}

} // namespace vantor::inline VANTOR_BUILD_NS
