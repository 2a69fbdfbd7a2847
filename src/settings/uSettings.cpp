/*
 * Reads and writes the add-in's values under one registry key and lists the known ones with their
 * defaults. Each reader opens a registry object of its own and goes through OpenSettingsKey, which
 * tells a missing key, answered with a default, from settings that cannot be read, answered with
 * an exception. The two writers open the key for writing and let registry errors reach the caller.
 */
#include "settings/uSettings.h"

#include "rtl/Registry.h"
#include "rtl/TextCase.h"

namespace vantor {

ESettingsUnreadable::~ESettingsUnreadable() = default;

// The table is built on the first call and kept until the program ends, so pointers into it stay
// valid. ReadFindLazarusProjects, ReadSearchThreads and ReadProjectSearchPath do not consult it
// but return defaults of their own, so a default must be changed in both places.
const std::vector<TSettingInfo>& KnownSettings() {
  // The sizes' defaults are the dialogs' designed outer sizes.
  static const std::vector<TSettingInfo> settings = {
      {kFindExtensionsValue, false, kDefaultFindExtensions, "the extensions the unit search looks for"},
      {kProjectSearchPathValue, false, "", "the directories Find Project searches, a comma list"},
      {kFindLazarusProjectsValue, true, "1",
       "whether Find Project also finds Lazarus projects, packages and groups (.lpi, .lpk, .lpg): 1, or 0 for not"},
      {kSearchThreadsValue, true, "0",
       "how many threads the searches read folders on: a number, or 0 for as many as the machine has processors"},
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

void CheckSettingsReadable() {
  // The top of the hive opens in any hive that can be read, also an empty one.
  rtl::TRegistry root(rtl::KEY_READ);
  if (!root.OpenKey("\\", false)) throw ESettingsUnreadable(root.LastErrorMsg());
}

bool OpenSettingsKey(rtl::TRegistry& registry) {
  if (registry.OpenKey(kSettingsKey, false)) return true;
  // The registry tells a missing key and a hive it cannot read by their messages only.
  CheckSettingsReadable();
  // The top of the hive did open, so the failure above is taken as a missing key.
  return false;
}

void OpenSettingsKeyForWriting(rtl::TRegistry& registry) {
  // The access is set before opening because the caller may have made the registry object with
  // another one.
  registry.SetAccess(rtl::KEY_READ_WRITE);
  if (!registry.OpenKey(kSettingsKey, true)) throw rtl::ERegistryException(registry.LastErrorMsg());
}

std::string ReadFindExtensions() {
  rtl::TRegistry registry(rtl::KEY_READ);
  // A missing key gives the same empty text as an empty value, so one test below covers both.
  const std::string stored = OpenSettingsKey(registry) ? registry.ReadString(kFindExtensionsValue) : "";
  return stored.empty() ? kDefaultFindExtensions : stored;
}

void WriteFindExtensions(const std::string& extensions) {
  rtl::TRegistry registry;
  OpenSettingsKeyForWriting(registry);
  registry.WriteString(kFindExtensionsValue, extensions);
}

bool ReadFindLazarusProjects() {
  rtl::TRegistry registry(rtl::KEY_READ);
  // The order matters: a value is looked for only once the key is open, and read only once it is
  // known to exist.
  if (!OpenSettingsKey(registry) || !registry.ValueExists(kFindLazarusProjectsValue)) return true;
  return registry.ReadInteger(kFindLazarusProjectsValue) != 0;
}

int ReadSearchThreads() {
  rtl::TRegistry registry(rtl::KEY_READ);
  if (!OpenSettingsKey(registry) || !registry.ValueExists(kSearchThreadsValue)) return 0;
  const int threads = registry.ReadInteger(kSearchThreadsValue);
  // A negative number counts as 0, so -3 gives 0 while 4 stays 4; there is no upper limit here.
  return threads > 0 ? threads : 0;
}

std::string ReadProjectSearchPath() {
  rtl::TRegistry registry(rtl::KEY_READ);
  return OpenSettingsKey(registry) ? registry.ReadString(kProjectSearchPathValue) : "";
}

void WriteProjectSearchPath(const std::string& paths) {
  rtl::TRegistry registry(rtl::KEY_READ_WRITE);
  // Written whether or not the key opened: without it the write raises the registry's
  // error, which names the value.
  registry.OpenKey(kSettingsKey, true);
  registry.WriteString(kProjectSearchPathValue, paths);
}

} // namespace vantor
