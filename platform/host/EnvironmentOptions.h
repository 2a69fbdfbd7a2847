#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// One environment option that the host keeps for its user.
struct EnvironmentOptionInfo {
  std::string Name; // as the host spells it; looked up without case
  bool Integer;     // stored as an integer value, else as a string
  std::string DefaultValue;
};

// What the host takes for one option.
struct EnvironmentValue {
  const EnvironmentOptionInfo* Option;
  std::string Text;    // the stored value, or the option's default
  bool Stored = false; // Text is the stored value
  std::string Ignored; // why a value stored for the option was passed over; "" when none was
};

// The host's environment options, kept per user in the registry under
// "\Software\Tolvane\IDE\Environment": the search paths LibraryPath and BrowsingPath as
// string values, the editor's right margin as the integer value RightMargin.
//
// Reading never fails: a hive that cannot be read or a missing key gives the defaults
// (empty paths, a margin of 80), and a stored value the option cannot take (a margin of 0
// or 100000, a path stored as a number) is passed over for the default, with the reason
// kept for whoever shows the options. Only Store writes.
class EnvironmentOptions {
public:
  static constexpr const char* kKey = "\\Software\\Tolvane\\IDE\\Environment";
  // Wider than any editor window; a larger number is a mistake, not a margin.
  static constexpr std::int32_t kMaxRightMargin = 1024;

  // LibraryPath, BrowsingPath, RightMargin.
  static const std::vector<EnvironmentOptionInfo>& Known();
  // The option of that name, case ignored; null for a name the host does not know.
  static const EnvironmentOptionInfo* Find(const std::string& name);
  // Why the option cannot take the value; "" when it can. A margin is a whole number from 1
  // to kMaxRightMargin (digits only); a search path may be any text.
  static std::string CheckValue(const EnvironmentOptionInfo& option, const std::string& value);

  // The options as stored for the current user.
  static EnvironmentOptions Read();
  // Stores one option for the current user, creating the key, under the host's spelling of
  // the name. rtl::Exception for an unknown name or a value that CheckValue refuses;
  // rtl::ERegistryException when the hive cannot be written (it is then as it was).
  static void Store(const std::string& name, const std::string& value);

  // One value for each known option, in the order of Known(). Not of a temporary
  // (Read().Value(...)), which would leave the reference dangling.
  const std::vector<EnvironmentValue>& Values() const& { return FValues; }
  const std::vector<EnvironmentValue>& Values() const&& = delete;
  // The value of a known option; rtl::Exception for an unknown name.
  const EnvironmentValue& Value(const std::string& name) const&;
  const EnvironmentValue& Value(const std::string& name) const&& = delete;
  std::int32_t RightMargin() const;
  // Why the hive could not be read, naming the file; "" when it could (also when it holds
  // no key of the host's).
  const std::string& Unreadable() const { return FUnreadable; }

private:
  EnvironmentOptions();

  std::vector<EnvironmentValue> FValues;
  std::string FUnreadable;
};

} // namespace host
