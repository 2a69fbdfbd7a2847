/*
 * Builds the configuration dialog from a table of control designs and runs it modally for one edit
 * of the extension list. EditExtensions makes a new dialog for each call, and the caller's text
 * changes only on OK.
 */
#include "shell/uFrmConfigure.h"

#include "widgets/FormDesign.h"

#include <memory>

namespace vantor::inline VANTOR_BUILD_NS {

TFrmConfigure::TFrmConfigure(vcl::TComponent* owner) : vcl::TForm(owner) {
  SetName("FrmConfigure");
  SetCaption("Tolvane Configuration");
  SetBorderStyle(vcl::TFormBorderStyle::bsDialog);
  SetPosition(vcl::TPosition::poDesigned);
  SetFont({"MS Sans Serif", 8});
  // Only the position changes here; the size follows from the client size set next.
  SetBounds(249, 184, Width(), Height());
  SetClientSize(340, 109);

  const vcl::TControlDesign design[] = {
      {.Field = lblTitle, .Name = "lblTitle", .Text = "Search for the following file types:", .Bounds = {4, 8, 158, 13}},
      {.Field = edExtensions, .Name = "edExtensions", .Text = "pas,int,inc", .Bounds = {4, 45, 329, 21}},
      {.Field = btnOK, .Name = "btnOK", .Text = "OK", .Bounds = {177, 77, 75, 25}, .Default = true,
       .ModalResult = vcl::mrOk},
      {.Field = btnCancel, .Name = "btnCancel", .Text = "Cancel", .Bounds = {259, 77, 75, 25}, .Cancel = true,
       .ModalResult = vcl::mrCancel},
      {.Field = lblHelp, .Name = "lblHelp", .Text = "(Enter extensions seperated by commas e.g. pas,inc,int)",
       .Bounds = {4, 26, 262, 13}},
  };
  // The control fields have no initial values, so this must run before anything uses them.
  vcl::CreateControls(*this, design);
}

bool TFrmConfigure::EditExtensions(std::string& text) {
  const auto dialog = std::make_unique<TFrmConfigure>(nullptr);
  // Replaces the design text "pas,int,inc" before the dialog is shown.
  dialog->edExtensions->SetText(text);
  if (dialog->ShowModal() != vcl::mrOk) return false;
  text = dialog->edExtensions->Text();
  return true;
}

} // namespace vantor::inline VANTOR_BUILD_NS
