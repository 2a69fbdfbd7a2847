#pragma once

#include "ota/ToolsAPI.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace host {

// The wizards registered with the IDE. An index stays its wizard's after others are
// removed, as the add-in that was given it removes the wizard by it.
class WizardList {
public:
  // rtl::Exception for a null wizard.
  int32_t Add(ota::IOTAWizard* wizard);
  // rtl::Exception for an index that was never given.
  void Remove(int32_t index);
  // The wizards registered and not removed, in order.
  std::vector<ota::IntfPtr<ota::IOTAWizard>> Live() const;
  // Removes the wizards the test picks; their indexes.
  std::vector<int32_t> RemoveIf(const std::function<bool(ota::IOTAWizard*)>& pick);
  void Clear();

private:
  std::vector<ota::IntfPtr<ota::IOTAWizard>> FWizards; // removed: empty
};

} // namespace host
