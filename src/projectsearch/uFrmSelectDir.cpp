/*
 * Builds the small modal dialog that takes one directory, and wraps the platform's folder browser
 * for it. The edit box is the only store for the directory: the caller fills it before ShowModal
 * and reads it back after mrOk, and browsing merely rewrites its text.
 */
#include "projectsearch/uFrmSelectDir.h"

#include "vcl/Dialogs.h"
#include "widgets/FormDesign.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace vantor {
namespace {

// The folder browser's title, a string of the add-in's resources on the platform the
// dialogs were made for.
constexpr const char* kBrowseTitle = "Select a directory";

// Passing an error_code keeps current_path from throwing, for instance when the working directory
// has been deleted; the result is then empty.
std::string CurrentDirectory() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::string() : current.string();
}

} // namespace

TFrmSelectDir::TFrmSelectDir(vcl::TComponent* owner, bool offersSubDirs) : vcl::TForm(owner) {
  SetName("FrmSelectDir");
  SetCaption("Select Directory");
  SetBorderStyle(vcl::TFormBorderStyle::bsDialog);
  SetPosition(vcl::TPosition::poScreenCenter);
  SetFont({"MS Sans Serif", 8});
  SetClientSize(346, 84);

  // A vector, because the check box's row may still be added before CreateControls runs over the
  // rows.
  std::vector<vcl::TControlDesign> design = {
      {.Field = Label1, .Name = "Label1", .Text = "&Directory:", .Bounds = {5, 6, 45, 13},
       .FocusControl = "edDirectory"},
      {.Field = edDirectory, .Name = "edDirectory", .Text = "", .Bounds = {5, 25, 311, 21}, .TabOrder = 0},
      {.Field = btnBrowse, .Name = "btnBrowse", .Text = "...", .Bounds = {319, 25, 21, 20}, .TabOrder = 1},
      {.Field = btnOK, .Name = "btnOK", .Text = "OK", .Bounds = {185, 53, 75, 25}, .TabOrder = 2, .Default = true,
       .ModalResult = vcl::mrOk},
      {.Field = btnCancel, .Name = "btnCancel", .Text = "Cancel", .Bounds = {266, 53, 75, 25}, .TabOrder = 3,
       .Cancel = true, .ModalResult = vcl::mrCancel},
  };
  // Without this row chkSubDirs keeps its null initializer, which the accessors test. The box ends
  // at x = 145, left of OK at 185, so the client size suits both forms.
  if (offersSubDirs)
    design.push_back({.Field = chkSubDirs, .Name = "chkSubDirs", .Text = "Include &sub directories",
                      .Bounds = {5, 52, 140, 17}, .TabOrder = 4});
  vcl::CreateControls(*this, design);
  btnBrowse->SetOnClick([this](rtl::TObject* sender) { btnBrowseClick(sender); });
}

// The text comes back as typed, possibly empty; CollectSubDirs in TFrmProjectsPath returns early
// for an empty one.
std::string TFrmSelectDir::Directory() const { return edDirectory->Text(); }

void TFrmSelectDir::SetDirectory(const std::string& directory) { edDirectory->SetText(directory); }

bool TFrmSelectDir::IncludeSubDirs() const { return chkSubDirs != nullptr && chkSubDirs->Checked(); }

void TFrmSelectDir::SetSubDirsEnabled(bool enabled) {
  if (chkSubDirs != nullptr) chkSubDirs->SetEnabled(enabled);
}

void TFrmSelectDir::btnBrowseClick(rtl::TObject*) {
  // Works on a copy, so the current directory filled in as a starting point doesn't reach the box
  // on Cancel.
  std::string directory = edDirectory->Text();
  if (directory.empty()) directory = CurrentDirectory();
  if (BrowseForDirectory(directory, nullptr)) edDirectory->SetText(directory);
}

bool BrowseForDirectory(std::string& directory, vcl::TWinControl* ownerControl) {
  const auto chosen = vcl::BrowseForFolder({.Title = kBrowseTitle, .StartDirectory = directory, .Owner = ownerControl});
  if (!chosen) return false;
  directory = *chosen;
  return true;
}

} // namespace vantor
