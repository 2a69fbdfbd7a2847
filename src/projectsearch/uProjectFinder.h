#pragma once

#include "VantorBuild.h"
#include "projectsearch/ProjectSearch.h"
#include "unitsearch/uUnitFinder.h"
#include "widgets/StdCtrls.h"

#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// The Find Unit dialog turned to projects (a search of kFindProjectSearch): it searches the
// user's own list of project folders (the setting ProjectSearchPath, edited with
// "&Path...") for project, group and package files, and in the newer build every folder
// below them, breadth first.
class TFrmProjectFinder : public TFrmUnitFinder {
public:
  explicit TFrmProjectFinder(vcl::TComponent* owner);

  // LoadProjectPath: the first search reads the loaded list.
  void BeforeFirstSearch() override;

  // The folders of the loaded list (ProjectSearchFolders).
  void GetSearchDirs(rtl::TStringList& list) override;
  // ProjectSearchExtensions.
  void GetExtensions(rtl::TStringList& list) override;
  std::string ClassName() const override;

  // FProjectSearchPath from the settings; left empty when the key is missing. Settings that
  // cannot be read and a value of another type raise rtl::ERegistryException. The command
  // line gives its own list here.
  virtual void LoadProjectPath();
  // FProjectSearchPath into the settings, the key made where it is missing;
  // rtl::ERegistryException when it cannot be written.
  void SaveProjectPath();

  // The folder list edited in the Projects Paths dialog; on OK it is kept and searched anew.
  void btnPathClick(rtl::TObject* sender);

  // The folder list as the search reads it, a comma list.
  const std::string& ProjectSearchPath() const { return FProjectSearchPath; }

  vcl::TButton* btnPath;

protected:
  std::string FProjectSearchPath;
};

// The Find Project command: the dialog, then the first chosen file opened, a group (.bpg,
// .lpg) as a file and a project or package as a project in a new group.
void ExecuteFindProject();

} // namespace vantor::inline VANTOR_BUILD_NS
