#pragma once

#include "VantorBuild.h"
#include "unitsearch/uUnitFinder.h"
#include "usesedit/uAddUnitHelper.h"

#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// The Find Unit dialog turned to unit names (a search of kAddUnitSearch): it searches the
// library path and the project for .pas and .dcu files, lists unit names, takes a name that
// was not found as typed, and asks which uses clause the units go to.
class TFrmUnitAdder : public TFrmUnitFinder {
public:
  explicit TFrmUnitAdder(vcl::TComponent* owner);

  std::string ClassName() const override;

  // The base OK, then the typed text when no entry is selected.
  void btnOKClick(rtl::TObject* sender) override;

  // A program's single clause leaves no choice: Implementation is disabled.
  void SetUsesTarget(TUsesPart part);
  TUsesPart GetUsesTarget() const;

  vcl::TLabel* lblAddTo;
  vcl::TRadioButton* rbInterface;
  vcl::TRadioButton* rbImplementation;
};

// The Add Unit command: the dialog preset from the cursor's part of the active source
// file, then every chosen unit added to the part the dialog gives back.
void ExecuteAddUnit();

} // namespace vantor::inline VANTOR_BUILD_NS
