/*
 * Holds the environment options as read from the registry, with defaults for those that are
 * missing or stored wrongly. Read starts from the defaults and lays valid stored values over them;
 * path options still waiting after that are filled from the compiler when first asked for through
 * Value or Values. FValues and FWaiting run in parallel by index, and copies of an object share
 * the compiler's answer through FPending. Store checks a value and writes it straight to the
 * registry, so objects read earlier keep their old values.
 */
#include "host/EnvironmentOptions.h"

#include "host/BufferOptions.h"
#include "rtl/Exceptions.h"
#include "rtl/Registry.h"
#include "rtl/TextCase.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>

namespace host {
namespace {

constexpr const char* kRightMargin = "RightMargin";

bool IsRightMargin(long long column) { return column >= 1 && column <= EnvironmentOptions::kMaxRightMargin; }

const char* TypeName(rtl::TRegDataType type) {
  switch (type) {
  case rtl::TRegDataType::rdString: return "a string";
  case rtl::TRegDataType::rdInteger: return "an integer";
  case rtl::TRegDataType::rdUnknown: break;
  }
  return "neither a string nor a 32-bit integer";
}

// Takes the stored value into `value`, or says in it why the stored value is passed over.
void ReadStored(const rtl::TRegistry& registry, EnvironmentValue& value) {
  const EnvironmentOptionInfo& option = *value.Option;
  const rtl::TRegDataType type = registry.GetDataType(option.Name);
  const rtl::TRegDataType wanted = option.Integer ? rtl::TRegDataType::rdInteger : rtl::TRegDataType::rdString;
  // The type is tested before anything is read: a RightMargin stored as the string 80 is passed
  // over, with a message that it is a string and not an integer.
  if (type != wanted) {
    value.Ignored = option.Name + " is stored as " + TypeName(type) + ", not as " + TypeName(wanted);
    return;
  }
  std::string text;
  if (option.Integer) {
    const std::int32_t number = registry.ReadInteger(option.Name);
    if (!IsRightMargin(number)) {
      value.Ignored = option.Name + " is stored as " + std::to_string(number) + ", not a whole number from 1 to " +
                      std::to_string(EnvironmentOptions::kMaxRightMargin);
      return;
    }
    text = std::to_string(number);
  } else {
    text = registry.ReadString(option.Name);
  }
  // Reached only by an accepted value; a rejected one leaves the default in Text and Stored false.
  value.Text = std::move(text);
  value.Stored = true;
}

} // namespace

// Shared by the copies of one reading, so that the compiler is asked once.
struct EnvironmentOptions::PendingDefaults {
  // Held while Source runs, so a second caller waits for the first answer instead of asking the
  // compiler too.
  std::mutex Lock;
  CompilerDefaultsSource Source;
  std::optional<fpc::CompilerDefaults> Defaults;
};

const std::vector<EnvironmentOptionInfo>& EnvironmentOptions::Known() {
  using Default = EnvironmentOptionInfo::Default;
  static const std::vector<EnvironmentOptionInfo> known = {
      {"LibraryPath", false, "", Default::kCompilerUnitPath},
      {"BrowsingPath", false, "", Default::kCompilerSources},
      {kRightMargin, true, std::to_string(BufferOptions::kDefaultRightMargin)},
  };
  return known;
}

const EnvironmentOptionInfo* EnvironmentOptions::Find(const std::string& name) {
  for (const EnvironmentOptionInfo& option : Known())
    if (rtl::SameText(option.Name, name)) return &option;
  return nullptr;
}

std::string EnvironmentOptions::CheckValue(const EnvironmentOptionInfo& option, const std::string& value) {
  if (!option.Integer) return {};
  long long column = 0;
  const char* end = value.data() + value.size();
  // from_chars skips no blanks and takes no plus sign, so ' 80' and '+80' fail. '80x' fails
  // because parsing stops before the end, and '0' parses but fails the range.
  const auto [stop, error] = std::from_chars(value.data(), end, column);
  if (value.empty() || error != std::errc() || stop != end || !IsRightMargin(column))
    return option.Name + " must be a whole number from 1 to " + std::to_string(kMaxRightMargin) + ", not '" + value +
           "'";
  return {};
}

EnvironmentOptions::EnvironmentOptions(CompilerDefaultsSource compilerDefaults)
    : FPending(std::make_shared<PendingDefaults>()) {
  FPending->Source = std::move(compilerDefaults);
  for (const EnvironmentOptionInfo& option : Known()) {
    FValues.push_back({&option, option.DefaultValue, false, {}, {}, {}, {}});
    FWaiting.push_back(option.From != EnvironmentOptionInfo::Default::kFixed);
  }
}

EnvironmentOptions EnvironmentOptions::Read() { return Read([] { return fpc::ReadCompilerDefaults(); }); }

EnvironmentOptions EnvironmentOptions::Read(CompilerDefaultsSource compilerDefaults) {
  // The source is copied here, not moved, because the handler below needs it again to rebuild the
  // object.
  EnvironmentOptions options(compilerDefaults);
  try {
    rtl::TRegistry registry(rtl::KEY_READ);
    if (!registry.OpenKey(kKey, false)) {
      // A missing key is no fault; a hive that cannot be read at all is told.
      rtl::TRegistry root(rtl::KEY_READ);
      if (!root.OpenKey("\\", false)) options.FUnreadable = root.LastErrorMsg();
      return options;
    }
    for (std::size_t i = 0; i < options.FValues.size(); ++i) {
      EnvironmentValue& value = options.FValues[i];
      if (registry.ValueExists(value.Option->Name)) ReadStored(registry, value);
      // A stored value wins over the compiler's. One that was ignored keeps waiting, so a path
      // stored with the wrong type still gets the compiler's default.
      if (value.Stored) options.FWaiting[i] = false;
    }
  } catch (const rtl::ERegistryException& e) {
    // The hive changed under the reading (a value's type between its look and its read):
    // the defaults, as for a hive that cannot be read.
    options = EnvironmentOptions(std::move(compilerDefaults));
    options.FUnreadable = e.Message();
  }
  return options;
}

void EnvironmentOptions::TakeCompilerDefault(EnvironmentValue& value) const {
  // The index comes from the address, so value must be an element of this object's FValues and not
  // a copy of one.
  const std::size_t index = static_cast<std::size_t>(&value - FValues.data());
  const std::lock_guard<std::mutex> lock(FPending->Lock);
  // Tested under the lock, as another thread may have filled the value in the meantime. An option
  // with a stored value also returns here, without the compiler being asked.
  if (!FWaiting[index]) return;
  if (!FPending->Defaults) FPending->Defaults = FPending->Source();
  const fpc::PathDefault& given = value.Option->From == EnvironmentOptionInfo::Default::kCompilerUnitPath
                                      ? FPending->Defaults->UnitPath
                                      : FPending->Defaults->BrowsingFolders;
  value.Text = given.Value;
  value.Origin = given.Origin;
  value.OriginProblem = given.Problem;
  value.LeftOut = given.LeftOut;
  FWaiting[index] = false;
}

// Fills every waiting value, so the first call may have to wait for the compiler; Value fills just
// the one asked for.
const std::vector<EnvironmentValue>& EnvironmentOptions::Values() const& {
  for (EnvironmentValue& value : FValues) TakeCompilerDefault(value);
  return FValues;
}

void EnvironmentOptions::Store(const std::string& name, const std::string& value) {
  const EnvironmentOptionInfo* option = Find(name);
  if (option == nullptr) throw rtl::Exception("The IDE has no environment option '" + name + "'");
  // Both checks come before the key is opened, so a refused name or value neither creates the key
  // nor writes anything.
  if (const std::string why = CheckValue(*option, value); !why.empty()) throw rtl::Exception(why);
  rtl::TRegistry registry(rtl::KEY_READ_WRITE);
  if (!registry.OpenKey(kKey, true)) throw rtl::ERegistryException(registry.LastErrorMsg());
  if (option->Integer) registry.WriteInteger(option->Name, std::stoi(value));
  else registry.WriteString(option->Name, value);
}

const EnvironmentValue& EnvironmentOptions::Value(const std::string& name) const& {
  const auto it = std::find_if(FValues.begin(), FValues.end(),
                               [&](const EnvironmentValue& value) { return rtl::SameText(value.Option->Name, name); });
  if (it == FValues.end()) throw rtl::Exception("The IDE has no environment option '" + name + "'");
  TakeCompilerDefault(*it);
  return *it;
}

// The text is either the built-in default or a number ReadStored accepted, both written by
// std::to_string, so it parses as a whole number.
std::int32_t EnvironmentOptions::RightMargin() const { return std::stoi(Value(kRightMargin).Text); }

} // namespace host
