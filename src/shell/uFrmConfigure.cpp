#include "shell/uFrmConfigure.h"

#include <memory>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

template <class T> T* NewControl(vcl::TForm* form, const char* name, int left, int top, int width, int height) {
  T* control = new T(form);
  control->SetName(name);
  control->SetParent(form);
  control->SetBounds(left, top, width, height);
  return control;
}

} // namespace

TFrmConfigure::TFrmConfigure(vcl::TComponent* owner) : vcl::TForm(owner) {
  SetName("FrmConfigure");
  SetCaption("Tolvane Configuration");
  SetBorderStyle(vcl::TFormBorderStyle::bsDialog);
  SetPosition(vcl::TPosition::poDesigned);
  SetFont({"MS Sans Serif", 8});
  SetBounds(249, 184, Width(), Height());
  SetClientSize(340, 109);

  lblTitle = NewControl<vcl::TLabel>(this, "lblTitle", 4, 8, 158, 13);
  lblTitle->SetCaption("Search for the following file types:");
  edExtensions = NewControl<vcl::TEdit>(this, "edExtensions", 4, 45, 329, 21);
  edExtensions->SetText("pas,int,inc");
  btnOK = NewControl<vcl::TButton>(this, "btnOK", 177, 77, 75, 25);
  btnOK->SetCaption("OK");
  btnOK->SetDefault(true);
  btnOK->SetModalResult(vcl::mrOk);
  btnCancel = NewControl<vcl::TButton>(this, "btnCancel", 259, 77, 75, 25);
  btnCancel->SetCaption("Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(vcl::mrCancel);
  lblHelp = NewControl<vcl::TLabel>(this, "lblHelp", 4, 26, 262, 13);
  lblHelp->SetCaption("(Enter extensions seperated by commas e.g. pas,inc,int)");
}

bool TFrmConfigure::EditExtensions(std::string& text) {
  const auto dialog = std::make_unique<TFrmConfigure>(nullptr);
  dialog->edExtensions->SetText(text);
  if (dialog->ShowModal() != vcl::mrOk) return false;
  text = dialog->edExtensions->Text();
  return true;
}

} // namespace vantor::inline VANTOR_BUILD_NS
