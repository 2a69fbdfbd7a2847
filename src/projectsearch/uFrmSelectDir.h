#pragma once

#include "VantorBuild.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// The builds whose Find Project does not descend into sub-directories offer to add a
// directory's sub-directories with it instead.
inline constexpr bool kOffersSubDirs = !kBuild.projectSearchDescends;

// The dialog in which one project directory is typed or browsed for.
class TFrmSelectDir : public vcl::TForm {
public:
  explicit TFrmSelectDir(vcl::TComponent* owner);

  // The text of edDirectory.
  std::string Directory() const;
  void SetDirectory(const std::string& directory);
  // Whether chkSubDirs is ticked; always false in the builds without it.
  bool IncludeSubDirs() const;
  // Enables or disables chkSubDirs; nothing in the builds without it.
  void SetSubDirsEnabled(bool enabled);

  // Opens the folder browser at the directory in the box (the current directory when the
  // box is empty) and puts the chosen one into it; Cancel leaves the box as it was.
  void btnBrowseClick(rtl::TObject* sender);

  vcl::TLabel* Label1;
  vcl::TEdit* edDirectory;
  vcl::TButton* btnBrowse;
  vcl::TButton* btnOK;
  vcl::TButton* btnCancel;
  // Only in the builds that offer sub-directories (kOffersSubDirs); null in the others.
  vcl::TCheckBox* chkSubDirs = nullptr;
};

// Lets the user choose a directory in the platform's folder browser, opened on the window of
// ownerControl (none: the active form's), starting at directory. True when one was chosen:
// directory then holds its full path. False, directory unchanged, on Cancel.
bool BrowseForDirectory(std::string& directory, vcl::TWinControl* ownerControl);

} // namespace vantor::inline VANTOR_BUILD_NS
