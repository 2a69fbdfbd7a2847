#pragma once

#include "VantorBuild.h"
#include "ota/NotifierObject.h"
#include "rtl/Object.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace vcl {
class TAction;
class TMenuItem;
} // namespace vcl

namespace vantor::inline VANTOR_BUILD_NS {

class TVantorKeyb;

// The add-in's commands, in the order their actions are made.
enum class TCommand { FindUnit, AddUnit, FindProject, RenameUnit, Configure };
inline constexpr std::size_t kCommandCount = 5;

// The caption of the command's action and menu item.
const char* CommandCaption(TCommand command);
// The component name of the command's action and menu item: the caption without hotkey
// markers, blanks and full stops ("&Add Unit..." gives "AddUnit").
std::string CommandName(TCommand command);

// The add-in's wizard: while it is made it puts the five commands into the IDE (actions,
// images, the Tolvane sub-menu of the File menu) and creates the key bindings; when it
// goes, or when making it fails half-way, it takes all of that away again.
class TExpert : public ota::TNotifierObject<ota::IOTAWizard> {
public:
  TExpert();
  ~TExpert() override;

  std::string GetIDString() override;
  std::string GetName() override;
  ota::TWizardState GetState() override;
  void Execute() override;

private:
  vcl::TAction* Action(TCommand command) const { return FActions[static_cast<std::size_t>(command)]; }
  rtl::TNotifyEvent Handler(void (TExpert::*handler)(rtl::TObject*));
  rtl::TNotifyEvent ExecuteHandler(TCommand command);
  rtl::TNotifyEvent UpdateHandler(TCommand command);
  void CreateActions();
  void AddImages();
  void InstallMenu();
  void Uninstall() noexcept;
  void RemoveImages() noexcept;

  void FindUnitExecute(rtl::TObject* sender);
  void AddUnitExecute(rtl::TObject* sender);
  void AddUnitUpdate(rtl::TObject* sender);
  void FindProjectExecute(rtl::TObject* sender);
  void RenameUnitExecute(rtl::TObject* sender);
  void RenameUnitUpdate(rtl::TObject* sender);
  void ConfigureExecute(rtl::TObject* sender);

  // Owned by the IDE's main form, freed by the expert.
  std::array<vcl::TAction*, kCommandCount> FActions{};
  vcl::TMenuItem* FMenu = nullptr; // the Tolvane sub-menu, with the items of the commands
  std::vector<int> FImageIndexes;  // what AddMasked gave, in order
  ota::IntfPtr<TVantorKeyb> FKeyBinding;
};

// The work of the library's entry point: makes and registers the wizard with the wizard
// services of services, hands back the terminate procedure and creates the named mutex.
bool InitWizard(ota::IBorlandIDEServices* services, void (**terminate)());

} // namespace vantor::inline VANTOR_BUILD_NS
