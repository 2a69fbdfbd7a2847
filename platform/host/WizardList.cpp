#include "host/WizardList.h"

#include "rtl/Exceptions.h"

#include <string>

namespace host {

int32_t WizardList::Add(ota::IOTAWizard* wizard) {
  if (wizard == nullptr) throw rtl::Exception("AddWizard needs a wizard");
  FWizards.emplace_back(wizard);
  return static_cast<int32_t>(FWizards.size()) - 1;
}

void WizardList::Remove(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(FWizards.size()))
    throw rtl::Exception("Wizard index " + std::to_string(index) + " is out of bounds");
  // Reset empties the slot before it releases: the wizard's destructor may call back.
  FWizards[static_cast<std::size_t>(index)].Reset();
}

std::vector<ota::IntfPtr<ota::IOTAWizard>> WizardList::Live() const {
  std::vector<ota::IntfPtr<ota::IOTAWizard>> live;
  for (const auto& wizard : FWizards)
    if (wizard) live.push_back(wizard);
  return live;
}

std::vector<int32_t> WizardList::RemoveIf(const std::function<bool(ota::IOTAWizard*)>& pick) {
  std::vector<int32_t> removed;
  for (std::size_t i = 0; i < FWizards.size(); ++i)
    if (FWizards[i] && pick(FWizards[i].Get())) {
      FWizards[i].Reset();
      removed.push_back(static_cast<int32_t>(i));
    }
  return removed;
}

// Slot by slot before the list goes: a wizard's destructor may call back.
void WizardList::Clear() {
  for (auto wizard = FWizards.rbegin(); wizard != FWizards.rend(); ++wizard) wizard->Reset();
  FWizards.clear();
}

} // namespace host
