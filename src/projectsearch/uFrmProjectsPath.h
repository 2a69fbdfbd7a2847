#pragma once

#include "rtl/StringList.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

#include <string>

namespace vantor {

// The dialog that keeps the list of project directories: New, Edit and Delete change the
// list shown; the caller reads Paths after OK. Nothing is kept between two showings. With
// offersSubDirs, New offers to add a directory's sub-directories with it (TFrmSelectDir).
class TFrmProjectsPath : public vcl::TForm {
public:
  TFrmProjectsPath(vcl::TComponent* owner, bool offersSubDirs);

  // The list as a comma list (quoted where an entry needs it); setting it replaces every
  // entry by those the text reads as.
  std::string Paths() const;
  void SetPaths(const std::string& paths);

  // Appends every sub-directory of directory, at every depth, to list: depth first, each
  // directory before its own, in the file system's order. Hidden names (".git") are passed
  // over, a directory that cannot be read adds nothing, and a directory reached again
  // through a link is not listed or entered again. Used where New offers sub-directories.
  static void CollectSubDirs(const std::string& directory, rtl::TStringList& list);

  void acNewExecute(rtl::TObject* sender);
  void acEditExecute(rtl::TObject* sender);
  void acDeleteExecute(rtl::TObject* sender);
  // Edit and Delete are enabled while the list has a current item.
  void acEditUpdate(rtl::TObject* sender);
  void acDeleteUpdate(rtl::TObject* sender);

  vcl::TGroupBox* GroupBox1;
  vcl::TListBox* lbDirs;
  vcl::TButton* btnNew;
  vcl::TButton* btnEdit;
  vcl::TButton* btnDelete;
  vcl::TButton* btnOK;
  vcl::TButton* btnCancel;
  vcl::TActionList* alMain;
  vcl::TAction* acNew;
  vcl::TAction* acEdit;
  vcl::TAction* acDelete;

private:
  // Shows the entries appended from first on, keeping the current item and the selection.
  void ShowAppended(int first);
  // lbDirs shows the entries; they are held here.
  rtl::TStringList FDirs;
  bool FOffersSubDirs;
};

} // namespace vantor
