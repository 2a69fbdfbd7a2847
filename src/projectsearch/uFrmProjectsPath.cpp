#include "projectsearch/uFrmProjectsPath.h"

#include "projectsearch/uFrmSelectDir.h"
#include "rtl/Paths.h"
#include "unitsearch/DirectoryScan.h"
#include "vcl/Screen.h"
#include "widgets/FormDesign.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace vantor {
namespace {

// Depth first: each sub-directory is listed, then its own are, before the next one. A link
// back up (or to a directory listed already) is not entered again, which would list a tree
// again, or for ever.
void CollectInto(const std::string& directory, TVisitedFolders& visited, rtl::TStringList& list) {
  std::deque<std::string> subDirs;
  AppendSubFolders(rtl::IncludeTrailingPathDelimiter(directory), visited, subDirs);
  for (const std::string& sub : subDirs) {
    list.Add(rtl::ExcludeTrailingPathDelimiter(sub));
    CollectInto(sub, visited, list);
  }
}

} // namespace

TFrmProjectsPath::TFrmProjectsPath(vcl::TComponent* owner, bool offersSubDirs)
    : vcl::TForm(owner), FOffersSubDirs(offersSubDirs) {
  SetName("FrmProjectsPath");
  SetCaption("Projects Paths");
  SetBorderStyle(vcl::TFormBorderStyle::bsSizeable);
  SetPosition(vcl::TPosition::poScreenCenter);
  SetFont({"MS Sans Serif", 8});
  SetBounds(Left(), Top(), 315, 345);

  alMain = new vcl::TActionList(this);
  alMain->SetName("alMain");
  const auto makeAction = [this](vcl::TAction*& action, const char* name, const char* caption) {
    action = new vcl::TAction(this);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetActionList(alMain);
  };
  makeAction(acDelete, "acDelete", "&Delete");
  makeAction(acEdit, "acEdit", "&Edit...");
  makeAction(acNew, "acNew", "&New...");
  acDelete->SetOnExecute([this](rtl::TObject* sender) { acDeleteExecute(sender); });
  acDelete->SetOnUpdate([this](rtl::TObject* sender) { acDeleteUpdate(sender); });
  acEdit->SetOnExecute([this](rtl::TObject* sender) { acEditExecute(sender); });
  acEdit->SetOnUpdate([this](rtl::TObject* sender) { acEditUpdate(sender); });
  acNew->SetOnExecute([this](rtl::TObject* sender) { acNewExecute(sender); });

  constexpr vcl::TAnchors kAll = vcl::akLeft | vcl::akTop | vcl::akRight | vcl::akBottom;
  constexpr vcl::TAnchors kRightBottom = vcl::akRight | vcl::akBottom;
  const vcl::TControlDesign design[] = {
      {.Field = GroupBox1, .Name = "GroupBox1", .Text = "Di&rectories: ", .Bounds = {0, 2, 307, 277},
       .Anchors = kAll, .TabOrder = 0},
      {.Field = lbDirs, .Name = "lbDirs", .Bounds = {7, 15, 292, 225}, .Anchors = kAll, .Parent = "GroupBox1",
       .TabOrder = 0, .MultiSelect = true},
      {.Field = btnNew, .Name = "btnNew", .Bounds = {88, 247, 68, 23}, .Anchors = kRightBottom,
       .Parent = "GroupBox1", .TabOrder = 1},
      {.Field = btnEdit, .Name = "btnEdit", .Bounds = {160, 247, 68, 23}, .Anchors = kRightBottom,
       .Parent = "GroupBox1", .TabOrder = 2},
      {.Field = btnDelete, .Name = "btnDelete", .Bounds = {232, 247, 68, 23}, .Anchors = kRightBottom,
       .Parent = "GroupBox1", .TabOrder = 3},
      {.Field = btnOK, .Name = "btnOK", .Text = "OK", .Bounds = {145, 287, 75, 25}, .Anchors = kRightBottom,
       .TabOrder = 1, .Default = true, .ModalResult = vcl::mrOk},
      {.Field = btnCancel, .Name = "btnCancel", .Text = "Cancel", .Bounds = {229, 287, 75, 25},
       .Anchors = kRightBottom, .TabOrder = 2, .Cancel = true, .ModalResult = vcl::mrCancel},
  };
  vcl::CreateControls(*this, design);
  btnNew->SetAction(acNew);
  btnEdit->SetAction(acEdit);
  btnDelete->SetAction(acDelete);
  lbDirs->SetOnData([this](int index) { return FDirs[index]; });
  UpdateActions();
}

std::string TFrmProjectsPath::Paths() const { return FDirs.CommaText(); }

void TFrmProjectsPath::SetPaths(const std::string& paths) {
  FDirs.SetCommaText(paths);
  lbDirs->SetCount(FDirs.Count());
}

void TFrmProjectsPath::CollectSubDirs(const std::string& directory, rtl::TStringList& list) {
  // An empty entry (OK on an empty box) names no directory; with a delimiter added it would
  // be the root of the file system, and the walk would list all of it.
  if (directory.empty()) return;
  TVisitedFolders visited;
  visited.Enter(rtl::IncludeTrailingPathDelimiter(directory));
  CollectInto(directory, visited, list);
}

void TFrmProjectsPath::acNewExecute(rtl::TObject*) {
  const auto dialog = std::make_unique<TFrmSelectDir>(nullptr, FOffersSubDirs);
  dialog->SetSubDirsEnabled(true);
  if (dialog->ShowModal() != vcl::mrOk) return;
  const int first = FDirs.Count();
  FDirs.Add(dialog->Directory());
  if (dialog->IncludeSubDirs()) {
    rtl::TStringList subDirs;
    {
      const vcl::THourGlass hourGlass;
      CollectSubDirs(dialog->Directory(), subDirs);
    }
    for (int i = 0; i < subDirs.Count(); ++i) FDirs.Add(subDirs[i]);
  }
  ShowAppended(first);
}

void TFrmProjectsPath::acEditExecute(rtl::TObject*) {
  const int current = lbDirs->ItemIndex();
  if (current < 0) return;
  const auto dialog = std::make_unique<TFrmSelectDir>(nullptr, FOffersSubDirs);
  dialog->SetDirectory(FDirs[current]);
  dialog->SetSubDirsEnabled(false);
  if (dialog->ShowModal() != vcl::mrOk) return;
  FDirs.SetStrings(current, dialog->Directory());
  // The rows are drawn again; the selection stays.
  lbDirs->SetOnData([this](int index) { return FDirs[index]; });
}

void TFrmProjectsPath::acDeleteExecute(rtl::TObject*) {
  const int current = lbDirs->ItemIndex();
  const std::vector<int> selected = lbDirs->SelectedIndices();
  for (auto at = selected.rbegin(); at != selected.rend(); ++at) FDirs.Delete(*at);
  lbDirs->SetCount(FDirs.Count());
  if (FDirs.Count() > 0 && current >= 0) {
    // Current, as the keyboard's row, but not selected: a second Delete takes nothing the
    // user did not choose.
    const int now = std::min(current, FDirs.Count() - 1);
    lbDirs->SetItemIndex(now);
    lbDirs->SetSelected(now, false);
  }
}

void TFrmProjectsPath::acEditUpdate(rtl::TObject*) { acEdit->SetEnabled(lbDirs->ItemIndex() >= 0); }

void TFrmProjectsPath::acDeleteUpdate(rtl::TObject*) { acDelete->SetEnabled(lbDirs->ItemIndex() >= 0); }

void TFrmProjectsPath::ShowAppended(int first) {
  // The list box's rows are replaced as a whole; the entries before first keep their
  // selection and the current one stays current, as appending leaves them.
  const int current = lbDirs->ItemIndex();
  std::vector<int> selected = lbDirs->SelectedIndices();
  std::erase_if(selected, [first](int index) { return index >= first; });
  lbDirs->SetCount(FDirs.Count());
  if (current >= 0 && current < first) {
    lbDirs->SetItemIndex(current);
    lbDirs->SetSelected(current, false);
  }
  for (int index : selected) lbDirs->SetSelected(index, true);
}

} // namespace vantor
