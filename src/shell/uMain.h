#pragma once

#include "VantorBuild.h"
#include "ota/NotifierObject.h"
#include "rtl/Object.h"
#include "shell/uCommands.h"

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

// The add-in's wizard: while it is made it puts its commands into the IDE (actions,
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
  void CreateActions();
  void AddImages();
  void InstallMenu();
  void Uninstall() noexcept;
  void RemoveImages() noexcept;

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
