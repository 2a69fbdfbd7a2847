#include "unitsearch/uUnitAdder.h"

#include "vcl/Dialogs.h"
#include "widgets/FormDesign.h"

#include <memory>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

TFrmUnitAdder::TFrmUnitAdder(vcl::TComponent* owner) : TFrmUnitFinder(owner, kAddUnitSearch) {
  SetName("FrmUnitAdder");
  SetCaption("Add Unit  (Running..)");
  SetConstraints(250, 250);
  SetBounds(Left(), Top(), 306, 376);
  // The list keeps its height, so that it ends above the choice of part.
  edUnitName->SetBounds(8, 9, 281, 21);
  lbUnits->SetBounds(7, 56, 283, 212);
  btnOK->SetBounds(134, 319, 75, 25);
  btnCancel->SetBounds(214, 319, 75, 25);

  const vcl::TControlDesign design[] = {
      {.Field = lblAddTo, .Name = "lblAddTo", .Text = "Add unit to", .Bounds = {13, 279, 51, 13},
       .Anchors = vcl::akLeft | vcl::akBottom},
      {.Field = rbInterface, .Name = "rbInterface", .Text = "Inter&face", .Bounds = {80, 279, 139, 17},
       .Anchors = vcl::akLeft | vcl::akBottom, .TabOrder = 4, .Checked = true},
      {.Field = rbImplementation, .Name = "rbImplementation", .Text = "I&mplementation", .Bounds = {80, 296, 139, 17},
       .Anchors = vcl::akLeft | vcl::akBottom, .TabOrder = 5},
  };
  vcl::CreateControls(*this, design);
}

std::string TFrmUnitAdder::ClassName() const { return "TFrmUnitAdder"; }

void TFrmUnitAdder::btnOKClick(rtl::TObject* sender) {
  TFrmUnitFinder::btnOKClick(sender);
  // The base has already put the paths of the selected rows into SelectedFiles, so the typed text
  // joins only when no row is selected.
  if (lbUnits->SelCount() == 0) SelectedFiles.Add(edUnitName->Text());
}

void TFrmUnitAdder::SetUsesTarget(TUsesPart part) {
  // The disabled button doubles as the record of upProgram: GetUsesTarget tests it before it looks
  // at which button is checked.
  rbImplementation->SetEnabled(part != upProgram);
  if (part == upImplementation) rbImplementation->SetChecked(true);
  else rbInterface->SetChecked(true);
}

TUsesPart TFrmUnitAdder::GetUsesTarget() const {
  if (!rbImplementation->Enabled()) return upProgram;
  return rbInterface->Checked() ? upInterface : upImplementation;
}

void ExecuteAddUnit() {
  const std::unique_ptr<TFrmUnitAdder> dialog = NewFinder<TFrmUnitAdder>(nullptr);
  // Made after the dialog and freed before it.
  TAddUnitHelper helper;
  dialog->SetUsesTarget(helper.GetCursorPart());
  if (dialog->ShowModal() != vcl::mrOk) return;
  std::vector<std::string> entries;
  for (int i = 0; i < dialog->SelectedFiles.Count(); ++i) entries.push_back(dialog->SelectedFiles[i]);
  helper.AddUnits(entries, dialog->GetUsesTarget(), [](const TAddUnitReport& report) {
    if (report.outcome == TAddOutcome::NotAUnitName)
      vcl::MessageBox("'" + report.unit + "' is not a unit name: " + report.why + ".", "Add Unit",
                      vcl::MB_OK | vcl::MB_ICONERROR);
    // The IDE shows the refusal as it shows a command's failure, and the command ends.
    if (report.outcome == TAddOutcome::AlreadyUsed) throw EUsesClauseErrors(report.why);
  });
}

} // namespace vantor::inline VANTOR_BUILD_NS
