#include "shell/uSettings.h"

#include "rtl/Registry.h"
#include "rtl/TextCase.h"

namespace vantor::inline VANTOR_BUILD_NS {

const std::vector<TSettingInfo>& KnownSettings() {
  // The sizes' defaults are the dialogs' designed outer sizes.
  static const std::vector<TSettingInfo> settings = {
      {kFindExtensionsValue, false, kDefaultFindExtensions, "the extensions the unit search looks for"},
      {kProjectSearchPathValue, false, "", "the directories Find Project searches, a comma list"},
      {"TFrmUnitFinder-Width", true, "302", "the Find Unit dialog's width"},
      {"TFrmUnitFinder-Height", true, "334", "the Find Unit dialog's height"},
      {"TFrmUnitAdder-Width", true, "306", "the Add Unit dialog's width"},
      {"TFrmUnitAdder-Height", true, "376", "the Add Unit dialog's height"},
      {"TFrmProjectFinder-Width", true, "305", "the Find Project dialog's width"},
      {"TFrmProjectFinder-Height", true, "340", "the Find Project dialog's height"},
  };
  return settings;
}

const TSettingInfo* FindKnownSetting(const std::string& name) {
  for (const TSettingInfo& setting : KnownSettings())
    if (rtl::SameText(name, setting.name)) return &setting;
  return nullptr;
}

std::string UnreadableSettings() {
  rtl::TRegistry root(rtl::KEY_READ);
  return root.OpenKey("\\", false) ? std::string() : root.LastErrorMsg();
}

std::string ReadFindExtensions() {
  rtl::TRegistry registry(rtl::KEY_READ);
  const std::string stored = registry.OpenKey(kSettingsKey, false) ? registry.ReadString(kFindExtensionsValue) : "";
  return stored.empty() ? kDefaultFindExtensions : stored;
}

bool WriteFindExtensions(const std::string& extensions, std::string& error) {
  rtl::TRegistry registry(rtl::KEY_READ_WRITE);
  if (!registry.OpenKey(kSettingsKey, true)) {
    error = registry.LastErrorMsg();
    return false;
  }
  registry.WriteString(kFindExtensionsValue, extensions);
  return true;
}

std::string ReadProjectSearchPath() {
  rtl::TRegistry registry(rtl::KEY_READ);
  return registry.OpenKey(kSettingsKey, false) ? registry.ReadString(kProjectSearchPathValue) : "";
}

void WriteProjectSearchPath(const std::string& paths) {
  rtl::TRegistry registry(rtl::KEY_READ_WRITE);
  // Written whether or not the key opened: without it the write raises the registry's error.
  registry.OpenKey(kSettingsKey, true);
  registry.WriteString(kProjectSearchPathValue, paths);
}

} // namespace vantor::inline VANTOR_BUILD_NS
