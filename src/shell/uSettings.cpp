/*
 * Loads and saves the unit search's extension list; since reading turns "" into the default,
 * saving "" restores the default.
 */
#include "shell/uSettings.h"

#include "rtl/Registry.h"

namespace vantor::inline VANTOR_BUILD_NS {

std::string ReadFindExtensions() {
  rtl::TRegistry registry(rtl::KEY_READ);
  // With false a read never creates the key; a failed open counts as "".
  const std::string stored = registry.OpenKey(kSettingsKey, false) ? registry.ReadString(kFindExtensionsValue) : "";
  return stored.empty() ? kDefaultFindExtensions : stored;
}

bool WriteFindExtensions(const std::string& extensions, std::string& error) {
  rtl::TRegistry registry(rtl::KEY_READ_WRITE);
  if (!registry.OpenKey(kSettingsKey, true)) {
    // Assigned only here: after success error keeps the caller's old text.
    error = registry.LastErrorMsg();
    return false;
  }
  registry.WriteString(kFindExtensionsValue, extensions);
  return true;
}

} // namespace vantor::inline VANTOR_BUILD_NS
