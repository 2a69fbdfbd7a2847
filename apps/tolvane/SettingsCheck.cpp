#include "SettingsCheck.h"

#include "CommandLine.h"
#include "shell/uSettings.h"

namespace vantor::inline VANTOR_BUILD_NS {

bool TellUnreadableSettings(const std::string& without) {
  const std::string why = UnreadableSettings();
  if (why.empty()) return false;
  tolvane::Report(why + "; " + without);
  return true;
}

} // namespace vantor::inline VANTOR_BUILD_NS
