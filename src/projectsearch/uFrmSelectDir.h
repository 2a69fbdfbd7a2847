#pragma once

#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

#include <string>

namespace vantor {

// The dialog in which one project directory is typed or browsed for. With offersSubDirs it
// also offers to add the directory's sub-directories with it (chkSubDirs): the builds whose
// Find Project does not descend into sub-directories itself make it so.
class TFrmSelectDir : public vcl::TForm {
public:
  TFrmSelectDir(vcl::TComponent* owner, bool offersSubDirs);

  // The text of edDirectory.
  std::string Directory() const;
  void SetDirectory(const std::string& directory);
  // Whether chkSubDirs is ticked; always false in a dialog without it.
  bool IncludeSubDirs() const;
  // Enables or disables chkSubDirs; nothing in a dialog without it.
  void SetSubDirsEnabled(bool enabled);

  // Opens the folder browser at the directory in the box (the current directory when the
  // box is empty) and puts the chosen one into it; Cancel leaves the box as it was.
  void btnBrowseClick(rtl::TObject* sender);

  vcl::TLabel* Label1;
  vcl::TEdit* edDirectory;
  vcl::TButton* btnBrowse;
  vcl::TButton* btnOK;
  vcl::TButton* btnCancel;
  // Only in a dialog that offers sub-directories; null in the others.
  vcl::TCheckBox* chkSubDirs = nullptr;
};

// Lets the user choose a directory in the platform's folder browser, opened on the window of
// ownerControl (none: the active form's), starting at directory. True when one was chosen:
// directory then holds its full path. False, directory unchanged, on Cancel.
bool BrowseForDirectory(std::string& directory, vcl::TWinControl* ownerControl);

} // namespace vantor
