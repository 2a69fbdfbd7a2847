#pragma once

#include "VantorBuild.h"
#include "rtl/StringList.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchListing.h"
#include "unitsearch/SearchPlans.h"
#include "unitsearch/SearchRun.h"
#include "unitsearch/SearchThread.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

class TFrmUnitFinder;

// The background search of one dialog: the plan the dialog made, run into the dialog's
// store through the dialog's own operations (AddFile, AddProjectFile); then the dialog's
// list and caption refreshed on the dialog's thread, or a failure shown there. The dialog
// owns it and frees it in StopSearch; a dialog that goes while its thread runs one of the
// search's procedures (the error box) leaves the stopped search to end on its own, as it
// cannot wait for it there.
class TVantorsThread : public TSearchThread, private TSearchSink {
public:
  explicit TVantorsThread(TFrmUnitFinder* finder);

protected:
  void SearchCompleted() override;
  void SearchFailed(const std::string& message) override;

private:
  void AddFile(const std::string& fileName, const std::string& folder) override;
  void FolderUnreadable(const std::string& folder, int error) override;
  void AddProjectFile(const TSearchPlan& plan) override;
  void RefreshList();
  void SearchDone();

  TFrmUnitFinder* FFinder;
};

// The path under the edit box: a read-only box that can take the focus, or a label.
using TFullPathControl = std::conditional_t<kBuild.fullPathInEditBox, vcl::TEdit, vcl::TLabel>;

// The Find Unit dialog, and the base of the other search dialogs, which change the search
// only through the virtual operations; their base versions give the values of the dialog's
// search kind. The user types part of a name; the list shows every name found so far that
// contains it, selects and completes the first that begins with it (ListFound), and OK
// gives the full paths of the selected entries in SelectedFiles.
//
// Make the dialogs with NewFinder: the search starts once the dialog is whole, so that it
// runs the operations of the dialog's own class. Deleting a dialog stops its search before
// any part of it goes.
class TFrmUnitFinder : public vcl::TForm {
public:
  explicit TFrmUnitFinder(vcl::TComponent* owner);
  // The other search dialogs: the base dialog steering a search of their kind.
  TFrmUnitFinder(vcl::TComponent* owner, const TSearchKind& kind);
  ~TFrmUnitFinder() override;
  void operator delete(TFrmUnitFinder* finder, std::destroying_delete_t);

  // The remembered size, then the search: what the class-library constructor would do last,
  // done once the most derived class is built.
  void AfterConstruction();
  // What a dialog reads before its first search, once its size is applied; nothing here.
  virtual void BeforeFirstSearch();
  // The search stopped and the size kept, while the whole dialog still exists: the search
  // may be running the operations of the most derived class, and the size is kept under
  // its class name. Deleting the dialog calls it.
  void BeforeDestruction();

  // The operations that steer the search, in this order.
  virtual std::string GetTitle();
  virtual void GetExtensions(rtl::TStringList& list);
  virtual void GetSearchDirs(rtl::TStringList& list);
  // Consulted only where the build's dialogs descend into sub-folders.
  virtual bool SearchSubDirs();
  virtual bool IncludeBrowsingPath();
  virtual bool AcceptTypedName();
  virtual bool KeepExtension();
  virtual void AddProjectFile();

  // The dialog's class name, which keys its remembered size.
  virtual std::string ClassName() const;

  void StartSearch();
  void StopSearch();
  // Called on the search thread; folder ends with '/'.
  void AddFile(const std::string& fileName, const std::string& folder);
  // Readies the filter for the files added, as the search does once it has found them all,
  // so that the next keystroke pays only for its own filter.
  void FilesAdded();

  void ApplyFilter(const std::string& text);
  void FillList(const std::string& text);
  void SetEditText(const std::string& text);
  void ShowFullPath();
  void UpdateOKButton();
  void LoadWindowSize();
  void SaveWindowSize();
  // The first entry of list equal to name (ASCII case ignored), walking from the start; -1.
  static int IndexOfName(const std::string& name, const rtl::TStringList& list);

  // The text of a row of lbUnits, and the full path of the file it names.
  std::string ListedName(int row) const;
  std::string ListedPath(int row) const;
  // The root folder of the IDE, as the search expands its macro.
  const std::string& RootDir() const { return FRootDir; }
  // What the search has found so far, in the store's order: the number of entries, and each
  // one's display name and full path.
  int FoundCount() const;
  std::string FoundName(int index) const;
  std::string FoundPath(int index) const;
  // Whether a search thread exists and has not finished.
  bool Searching() const;
  // The folders the search could not read, in the order it came to them; a folder that does
  // not exist is passed over in silence and is none of them. The dialog shows nothing of
  // them: they are for whoever runs the search without a user, once it has ended.
  std::vector<TUnreadableFolder> UnreadableFolders() const;

  void WMSizing(int edge, vcl::TRect& rect) override;

  void edUnitNameChange(rtl::TObject* sender);
  void edUnitNameKeyDown(rtl::TObject* sender, std::uint16_t& key, vcl::TShiftState shift);
  void lbUnitsClick(rtl::TObject* sender);
  void lbUnitsDblClick(rtl::TObject* sender);
  // The Add Unit dialog extends what OK does.
  virtual void btnOKClick(rtl::TObject* sender);
  void FormResize(rtl::TObject* sender);
  void lblFullPathEnter(rtl::TObject* sender);

  vcl::TEdit* edUnitName;
  TFullPathControl* lblFullPath;
  vcl::TListBox* lbUnits;
  vcl::TButton* btnOK;
  vcl::TButton* btnCancel;

  // Filled by OK: the full path of each chosen entry, in list order.
  rtl::TStringList SelectedFiles;

protected:
  // Every file the search found, by its display name, and the folders it could not read.
  TFoundFiles FFound;
  std::string FRootDir;
  std::unique_ptr<TVantorsThread> FThread;
  bool FAutoComplete = false;

private:
  friend class TVantorsThread;

  // What the operations give, asked in their order.
  TSearchSteering Steering();
  void SetFullPath(const std::string& text);

  const TSearchKind& FKind;
  TSearchPlan FPlan;
  // The store's entries that lbUnits lists, row by row, and the one selected first.
  TListing FListing;
  // The size the dialog opened with, which needs no keeping.
  int FOpenedWidth = 0;
  int FOpenedHeight = 0;
};

// A search dialog of class T, whole and searching.
template <class T, class... Args> std::unique_ptr<T> NewFinder(Args&&... args) {
  static_assert(std::is_base_of_v<TFrmUnitFinder, T>, "NewFinder makes search dialogs");
  std::unique_ptr<T> finder(new T(std::forward<Args>(args)...));
  finder->AfterConstruction();
  return finder;
}

// The Find Unit command: the dialog, then each chosen file opened and shown, in order.
void ExecuteFindUnit();

} // namespace vantor::inline VANTOR_BUILD_NS
