#include "CommandLine.h"

#include "NameSuggestion.h"

#include <cctype>
#include <charconv>
#include <iostream>

namespace tolvane {

int Report(const std::string& message) {
  std::cerr << "tolvane: " << message << '\n';
  return 1;
}

std::optional<std::string> ParsedArgs::Value(const std::string& option) const {
  auto it = FOptions.find(option);
  if (it == FOptions.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

const std::vector<std::string>& ParsedArgs::Values(const std::string& option) const {
  static const std::vector<std::string> none;
  auto it = FOptions.find(option);
  return it == FOptions.end() ? none : it->second;
}

std::optional<long long> ParsedArgs::Integer(const std::string& option, long long min, long long max) const {
  const auto text = Value(option);
  if (!text) return std::nullopt;
  long long value = 0;
  const char* end = text->data() + text->size();
  auto [ptr, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || ptr != end || value < min || value > max)
    throw UsageError(option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                     ", not '" + *text + "'");
  return value;
}

namespace {

[[noreturn]] void UnknownOption(const std::string& name, const std::vector<OptionDef>& known) {
  std::vector<std::string> names = {"--help"};
  for (const OptionDef& option : known) names.push_back(option.name);
  const std::string suggestion = DidYouMean(name, names);
  if (suggestion.empty()) throw UsageError("unknown option '" + name + "'");
  throw SuggestedFixError("unknown option '" + name + "'" + suggestion);
}

} // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionDef>& known) {
  ParsedArgs parsed;
  bool operandsOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A negative number (-5) is a value, never an option.
    const bool negativeNumber = arg.size() >= 2 && arg[0] == '-' && std::isdigit(static_cast<unsigned char>(arg[1]));
    if (operandsOnly || arg.size() < 2 || arg[0] != '-' || negativeNumber) {
      parsed.FOperands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.FHelp = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionDef* def = nullptr;
    for (const OptionDef& s : known)
      if (s.name == name) def = &s;
    if (def == nullptr) UnknownOption(name, known);
    auto& values = parsed.FOptions[name];
    if (!def->takesValue) {
      if (equals != std::string::npos) throw UsageError("option '" + name + "' takes no value");
      values.emplace_back();
    } else if (equals != std::string::npos) {
      values.push_back(arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      values.push_back(args[++i]);
    } else {
      throw UsageError("option '" + name + "' needs a value");
    }
  }
  return parsed;
}

} // namespace tolvane
