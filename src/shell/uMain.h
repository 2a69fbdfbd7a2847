#pragma once

#include "VantorBuild.h"
#include "ota/NotifierObject.h"
#include "rtl/Object.h"

#include <string>

namespace vcl {
class TAction;
}

namespace vantor::inline VANTOR_BUILD_NS {

inline constexpr const char* kFindUnitCaption = "Find U&nit...";
inline constexpr const char* kAddUnitCaption = "&Add Unit...";
inline constexpr const char* kFindProjectCaption = "Find &Project...";
inline constexpr const char* kRenameUnitCaption = "&Rename Unit...";
inline constexpr const char* kConfigureCaption = "&Configure Tolvane...";

// The component name of an action and its menu item: the caption without hotkey
// markers, blanks and full stops ("&Add Unit..." gives "AddUnit").
std::string ComponentNameOfCaption(const std::string& caption);

// The add-in's wizard: while it is made it puts the five commands into the IDE (actions,
// images, the Tolvane sub-menu of the File menu) and creates the key bindings.
class TExpert : public ota::TNotifierObject<ota::IOTAWizard> {
public:
  TExpert();

  std::string GetIDString() override;
  std::string GetName() override;
  ota::TWizardState GetState() override;
  void Execute() override;

private:
  vcl::TAction* CreateAction(const char* caption, rtl::TNotifyEvent onExecute, rtl::TNotifyEvent onUpdate);
  void AddImages(vcl::TAction* findUnit, vcl::TAction* addUnit, vcl::TAction* findProject);
  void InstallMenu(vcl::TAction* const (&actions)[5]);

  void FindUnitExecute(rtl::TObject* sender);
  void AddUnitExecute(rtl::TObject* sender);
  void AddUnitUpdate(rtl::TObject* sender);
  void FindProjectExecute(rtl::TObject* sender);
  void RenameUnitExecute(rtl::TObject* sender);
  void RenameUnitUpdate(rtl::TObject* sender);
  void ConfigureExecute(rtl::TObject* sender);

  vcl::TAction* FAddUnitAction = nullptr;
  vcl::TAction* FRenameUnitAction = nullptr;
  ota::IntfPtr<ota::IInterface> FKeyBinding;
};

} // namespace vantor::inline VANTOR_BUILD_NS

namespace vantor::inline VANTOR_BUILD_NS {

// The work of the library's entry point: makes and registers the wizard with the wizard
// services of services, hands back the terminate procedure and creates the named mutex.
bool InitWizard(ota::IBorlandIDEServices* services, void (**terminate)());

} // namespace vantor::inline VANTOR_BUILD_NS
