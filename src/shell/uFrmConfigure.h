#pragma once

#include "VantorBuild.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// The dialog that edits the list of file extensions the unit search looks for.
class TFrmConfigure : public vcl::TForm {
public:
  explicit TFrmConfigure(vcl::TComponent* owner);

  // Shows the dialog with text in the edit box. True when the user confirmed; text then
  // holds the edited list. False, text unchanged, otherwise.
  static bool EditExtensions(std::string& text);

  vcl::TLabel* lblTitle;
  vcl::TEdit* edExtensions;
  vcl::TButton* btnOK;
  vcl::TButton* btnCancel;
  vcl::TLabel* lblHelp;
};

} // namespace vantor::inline VANTOR_BUILD_NS
