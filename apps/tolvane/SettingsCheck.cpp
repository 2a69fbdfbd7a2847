/*
 * Turns a failed settings check into one reported line and true; exceptions other than
 * ESettingsUnreadable pass to the caller.
 */
#include "SettingsCheck.h"

#include "CommandLine.h"
#include "settings/uSettings.h"

namespace vantor::inline VANTOR_BUILD_NS {

bool TellUnreadableSettings(const std::string& without) {
  try {
    CheckSettingsReadable();
    return false;
  } catch (const ESettingsUnreadable& e) {
    tolvane::Report(e.Message() + "; " + without);
    return true;
  }
}

} // namespace vantor::inline VANTOR_BUILD_NS
