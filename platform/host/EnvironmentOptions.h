#pragma once

#include "fpc/CompilerDefaults.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

// One environment option that the host keeps for its user.
struct EnvironmentOptionInfo {
  // Where the value of an option that is not stored comes from: DefaultValue, or the
  // installed compiler's unit path, or the folders of its sources.
  enum class Default { kFixed, kCompilerUnitPath, kCompilerSources };

  std::string Name; // as the host spells it; looked up without case
  bool Integer;     // stored as an integer value, else as a string
  std::string DefaultValue;
  Default From = Default::kFixed;
};

// What the host takes for one option.
struct EnvironmentValue {
  const EnvironmentOptionInfo* Option;
  std::string Text;    // the stored value, or the option's default
  bool Stored = false; // Text is the stored value
  std::string Ignored; // why a value stored for the option was passed over; "" when none was
  // Where a default from the compiler came from ("the unit path of /etc/fpc.cfg, fpc 3.2.2
  // for x86_64-linux"); "" for a stored value or a fixed default.
  std::string Origin;
  // Why such a default is empty or short although a compiler is installed (its fpc.cfg
  // cannot be read), and the folders it leaves out with why; told as Ignored is.
  std::string OriginProblem;
  std::vector<std::string> LeftOut;
};

// The host's environment options, kept per user in the registry under
// "\Software\Tolvane\IDE\Environment": the search paths LibraryPath and BrowsingPath as
// string values, the editor's right margin as the integer value RightMargin.
//
// Reading never fails: a hive that cannot be read or a missing key gives the defaults
// (the installed compiler's paths, a margin of 80), and a stored value the option cannot
// take (a margin of 0 or 100000, a path stored as a number) is passed over for the
// default, with the reason kept for whoever shows the options. Only Store writes.
//
// The paths' defaults are asked of the compiler (fpc::ReadCompilerDefaults) when a value
// of theirs is first looked at, once for all copies of the options: reading the margin
// alone runs no compiler and reads no fpc.cfg.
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

  // The options as stored for the current user; the paths' defaults from compilerDefaults,
  // called at most once, when one of them is first looked at.
  using CompilerDefaultsSource = std::function<fpc::CompilerDefaults()>;
  static EnvironmentOptions Read();
  static EnvironmentOptions Read(CompilerDefaultsSource compilerDefaults);
  // Stores one option for the current user, creating the key, under the host's spelling of
  // the name. rtl::Exception for an unknown name or a value that CheckValue refuses;
  // rtl::ERegistryException when the hive cannot be written (it is then as it was).
  static void Store(const std::string& name, const std::string& value);

  // One value for each known option, in the order of Known(). Not of a temporary
  // (Read().Value(...)), which would leave the reference dangling.
  const std::vector<EnvironmentValue>& Values() const&;
  const std::vector<EnvironmentValue>& Values() const&& = delete;
  // The value of a known option; rtl::Exception for an unknown name.
  const EnvironmentValue& Value(const std::string& name) const&;
  const EnvironmentValue& Value(const std::string& name) const&& = delete;
  std::int32_t RightMargin() const;
  // Why the hive could not be read, naming the file; "" when it could (also when it holds
  // no key of the host's).
  const std::string& Unreadable() const { return FUnreadable; }

private:
  struct PendingDefaults;

  explicit EnvironmentOptions(CompilerDefaultsSource compilerDefaults);
  // Gives the value its default from the compiler, when it waits for one.
  void TakeCompilerDefault(EnvironmentValue& value) const;

  mutable std::vector<EnvironmentValue> FValues; // a default from the compiler is filled in when looked at
  mutable std::vector<bool> FWaiting;            // for each value: its default from the compiler is yet to come
  std::string FUnreadable;
  std::shared_ptr<PendingDefaults> FPending;
};

} // namespace host
