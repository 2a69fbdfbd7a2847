/*
 * Carries out the list, get, set and unset forms of the config command on the registry key that
 * holds the add-in's settings. Each form opens the key for itself, and only set and unset ask for
 * write access. Stored values come from the registry, while KnownSettings and FindKnownSetting
 * supply the names, types and defaults of the values that the add-in reads. Operands that do not
 * fit throw a UsageError; a missing or unprintable value gives exit status 1.
 */
#include "BuildCommands.h"

#include "VantorBuild.h"
#include "rtl/Registry.h"
#include "rtl/TextCase.h"
#include "settings/uSettings.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using tolvane::ParsedArgs;
using tolvane::Report;
using tolvane::UsageError;
using tolvane::WithEscapedLineBreaks;

// Letter case is ignored, and something must stand before the suffix: "TFrmUnitFinder-Width" is a
// size name, "-Width" alone is not.
bool IsSizeName(const std::string& name) {
  auto endsWith = [&](const std::string& suffix) {
    return name.size() > suffix.size() && rtl::SameText(name.substr(name.size() - suffix.size()), suffix);
  };
  return endsWith("-Width") || endsWith("-Height");
}

// Prints NAME=VALUE, or reports a value of a type the add-in never stores; false then.
bool PrintValue(const rtl::TRegistry& registry, const std::string& name, std::ostream& out, bool withName) {
  // The type is checked before anything is written, so a value that cannot be shown leaves no half
  // line such as "NAME=" in the output.
  const rtl::TRegDataType type = registry.GetDataType(name);
  if (type == rtl::TRegDataType::rdUnknown) {
    Report("the value '" + name + "' is neither a string nor a 32-bit integer");
    return false;
  }
  if (withName) out << name << '=';
  if (type == rtl::TRegDataType::rdString) out << WithEscapedLineBreaks(registry.ReadString(name)) << '\n';
  else out << registry.ReadInteger(name) << '\n';
  return true;
}

// The stored values in the file's order, then every value the add-in reads that is not
// stored, with the default it takes, marked as such.
int RunConfigList(const ParsedArgs&, std::ostream& out) {
  rtl::TRegistry registry(rtl::KEY_READ);
  std::vector<std::string> stored;
  // When the key cannot be opened the list stays empty, and every known setting is then shown with
  // its default.
  if (OpenSettingsKey(registry)) stored = registry.GetValueNames();
  bool allShown = true;
  // PrintValue stands to the left of && so that it runs for every name. The other way round, the
  // first value that cannot be shown would silence all those after it.
  for (const std::string& name : stored) allShown = PrintValue(registry, name, out, true) && allShown;
  for (const TSettingInfo& setting : KnownSettings()) {
    // The comparison ignores letter case, so a value stored as "searchthreads" does not appear a
    // second time as SearchThreads with its default.
    const bool isStored = std::any_of(stored.begin(), stored.end(),
                                      [&](const std::string& name) { return rtl::SameText(name, setting.name); });
    if (!isStored) out << setting.name << '=' << setting.defaultValue << " (default)\n";
  }
  return allShown ? 0 : 1;
}

// A stored value, or for a value the add-in reads its default, told as such on standard
// error so that standard output holds the value alone.
int RunConfigGet(const ParsedArgs& args, std::ostream& out) {
  // Operand 0 is the word "get" itself.
  const std::string& name = args.Operands()[1];
  rtl::TRegistry registry(rtl::KEY_READ);
  // A stored value settles the matter even when it cannot be printed: the result is then 1, and
  // the default is not shown in its place.
  if (OpenSettingsKey(registry) && registry.ValueExists(name)) return PrintValue(registry, name, out, false) ? 0 : 1;
  if (const TSettingInfo* setting = FindKnownSetting(name)) {
    out << setting->defaultValue << '\n';
    std::cerr << "tolvane: " << setting->name << " is not set; this is its default\n";
    return 0;
  }
  return Report("no value '" + name + "' under " + kSettingsKey);
}

int RunConfigSet(const ParsedArgs& args, std::ostream&) {
  // All checks come before the key is opened for writing, so a refused call neither creates the
  // key nor changes a value.
  const std::string& typed = args.Operands()[1];
  const std::string& value = args.Operands()[2];
  // In the registry a backslash separates keys, so it cannot be part of a value's name here.
  if (typed.empty() || typed.find('\\') != std::string::npos) throw UsageError("NAME must be a value name without '\\'");
  // A listing shows NAME=VALUE a line each: a name with '=' or a line break would read as
  // another one.
  if (std::any_of(typed.begin(), typed.end(), [](char c) { return c == '=' || static_cast<unsigned char>(c) < 0x20; }))
    throw UsageError("NAME must not hold '=' or control characters");
  if (value.find_first_of("\r\n") != std::string::npos) throw UsageError("VALUE must be one line");
  const TSettingInfo* setting = FindKnownSetting(typed);
  if (setting == nullptr && !args.Has("--force"))
    throw UsageError("the add-in reads no value '" + typed + "' (see 'tolvane config list'); --force stores it anyway");
  // A known name takes the spelling the add-in reads; an unknown one is an integer when it
  // looks like a size.
  const std::string name = setting != nullptr ? setting->name : typed;
  // For a known setting its declared type counts. With --force, "MyForm-Width" is stored as an
  // integer and "MyForm-Title" as a string.
  const bool integer = setting != nullptr ? setting->integer : IsSizeName(name);
  std::int32_t number = 0;
  if (integer) {
    // from_chars skips no blanks, takes no "+" and stops at the first character that does not fit,
    // so the end has to be compared too: "12px" stops at "p" and is refused, "-5" passes, and
    // 2147483648 fails as out of range.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || value.empty())
      throw UsageError("the value of '" + name + "' must be a whole number of 32 bits, not '" + value + "'");
  }
  rtl::TRegistry registry;
  OpenSettingsKeyForWriting(registry);
  // The type written here is the one that GetDataType reports when list or get prints the value.
  // An empty VALUE gets this far only as a string.
  if (integer) registry.WriteInteger(name, number);
  else registry.WriteString(name, value);
  return 0;
}

int RunConfigUnset(const ParsedArgs& args, std::ostream&) {
  const std::string& name = args.Operands()[1];
  // Known settings are not consulted, so a name stored with --force can be removed as well.
  // ValueExists is asked only once the key is open.
  rtl::TRegistry registry(rtl::KEY_READ_WRITE);
  if (!OpenSettingsKey(registry) || !registry.ValueExists(name))
    return Report("no value '" + name + "' under " + kSettingsKey + " to remove");
  registry.DeleteValue(name);
  return 0;
}

} // namespace

// The command has no function of its own, hence the nullptr: each form at the end names the one
// that runs it. --force is listed with set alone.
tolvane::CommandTable ConfigCommands() {
  return {
    {"config", "show or change the add-in's settings",
     {},
     "The add-in's settings are the values of the registry key \\Software\\Corvale\\Vantor,\n"
     "kept in $XDG_CONFIG_HOME/tolvane/registry.json (~/.config when XDG_CONFIG_HOME is\n"
     "not set or not an absolute path).\n"
     "\n"
     "  list    every stored value as NAME=VALUE, then each value the add-in reads that is\n"
     "          not stored, with the default it takes, marked \" (default)\"\n"
     "  get     one value; for a value the add-in reads that is not stored, its default\n"
     "          (told on standard error)\n"
     "  set     stores one value, creating the key: an integer for the dialog sizes\n"
     "          (TFrmUnitFinder-Width, TFrmUnitAdder-Height...), FindLazarusProjects and\n"
     "          SearchThreads, a\n"
     "          string for the others (FindExtensions, ProjectSearchPath); a name the add-in\n"
     "          does not read is refused unless --force is given. A negative number is a\n"
     "          value: -5\n"
     "  unset   removes one value, so that the add-in takes its default again\n",
     {{"--force", false, "", "with set: store a value the add-in does not read"}},
     nullptr,
     "Exit status 1 when the value is missing or cannot be read or written, 2 for a usage\n"
     "error.\n",
     {{"list", "", RunConfigList},
      {"get", "NAME", RunConfigGet},
      {"set", "NAME VALUE", RunConfigSet, {"--force"}},
      {"unset", "NAME", RunConfigUnset}}},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
