#include "unitsearch/uUnitAdder.h"

#include "pascal/PascalNames.h"
#include "vcl/Dialogs.h"
#include "vcl/FormDesign.h"

#include <memory>

namespace vantor::inline VANTOR_BUILD_NS {

TFrmUnitAdder::TFrmUnitAdder(vcl::TComponent* owner) : TFrmUnitFinder(owner) {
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

std::string TFrmUnitAdder::GetTitle() { return "Add Unit"; }

void TFrmUnitAdder::GetExtensions(rtl::TStringList& list) {
  list.Clear();
  list.Add(".pas");
  list.Add(".dcu");
}

bool TFrmUnitAdder::IncludeBrowsingPath() { return false; }
bool TFrmUnitAdder::AcceptTypedName() { return true; }
bool TFrmUnitAdder::KeepExtension() { return false; }
void TFrmUnitAdder::AddProjectFile() {}
std::string TFrmUnitAdder::ClassName() const { return "TFrmUnitAdder"; }

void TFrmUnitAdder::btnOKClick(rtl::TObject* sender) {
  TFrmUnitFinder::btnOKClick(sender);
  if (lbUnits->SelCount() == 0) SelectedFiles.Add(edUnitName->Text());
}

void TFrmUnitAdder::SetUsesTarget(TUsesPart part) {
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
  const int count = dialog->SelectedFiles.Count();
  for (int i = 0; i < count; ++i) {
    // A text typed or a file found may be no unit name at all ("my unit", "a'b"); in the
    // uses list it would leave the file not compiling.
    const std::string unit = UnitNameOfFile(dialog->SelectedFiles[i]);
    if (const std::string why = pascal::WhyNotAUnitName(kDialect, unit); !why.empty()) {
      vcl::MessageBox("'" + unit + "' is not a unit name: " + why + ".", "Add Unit", vcl::MB_OK | vcl::MB_ICONERROR);
      continue;
    }
    helper.AddUnit(unit, dialog->GetUsesTarget());
  }
}

} // namespace vantor::inline VANTOR_BUILD_NS
