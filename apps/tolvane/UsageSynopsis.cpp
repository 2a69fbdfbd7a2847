#include "UsageSynopsis.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace tolvane {
namespace {

// The placeholders that stand for a file name ("UNIT" takes one too, as add-unit does).
bool NamesFile(const std::string& placeholder) { return placeholder == "FILE" || placeholder == "UNIT"; }

bool IsWord(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::islower(c) || std::isdigit(c) || c == '-';
  });
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

bool TakesValue(const std::string& option, const std::vector<OptionDef>& options) {
  return std::any_of(options.begin(), options.end(),
                     [&](const OptionDef& o) { return o.name == option && o.takesValue; });
}

} // namespace

UsageSynopsis::UsageSynopsis(const std::string& help, const std::string& command,
                             const std::vector<OptionDef>& options) {
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line) && line.find_first_not_of(' ') != std::string::npos) {
    std::istringstream in(line);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) tokens.push_back(token);
    std::size_t i = 0;
    if (i < tokens.size() && tokens[i] == "Usage:") ++i;
    if (i < tokens.size() && tokens[i] == "tolvane") {
      FForms.emplace_back();
      ++i;
      if (!command.empty() && i < tokens.size() && tokens[i] == command) ++i;
    }
    if (FForms.empty()) continue;
    for (; i < tokens.size(); ++i) {
      std::string token = tokens[i];
      const bool optional = token.front() == '[';
      if (optional) token.erase(0, 1);
      bool closed = !optional;
      for (const char* end : {"...", "]"})
        if (token.size() >= std::char_traits<char>::length(end) && token.ends_with(end)) {
          token.resize(token.size() - std::char_traits<char>::length(end));
          if (*end == ']') closed = true;
        }
      if (token.starts_with("-")) {
        // "[--part interface|implementation]" or "--extensions TEXT": the value follows.
        if (i + 1 < tokens.size() && (!closed || TakesValue(token, options))) {
          std::string value = tokens[++i];
          while (!value.empty() && (value.back() == ']' || value.back() == '.')) value.pop_back();
          TakeOptionValue(token, value);
        }
        continue;
      }
      if (token.empty()) continue;
      const bool repeats = tokens[i].ends_with("...");
      FForms.back().push_back({token, !IsWord(token), repeats});
    }
  }
}

void UsageSynopsis::TakeOptionValue(const std::string& option, const std::string& value) {
  if (value.find('|') == std::string::npos) return;
  for (const std::string& choice : Split(value, '|'))
    if (IsWord(choice)) FChoices[option].push_back(choice);
}

UsageSynopsis::OperandKinds UsageSynopsis::NextOperand(const std::vector<std::string>& operands) const {
  OperandKinds kinds;
  for (const Form& form : FForms) {
    auto at = [&](std::size_t index) -> const Operand* {
      if (index < form.size()) return &form[index];
      return !form.empty() && form.back().repeats ? &form.back() : nullptr;
    };
    bool fits = true;
    for (std::size_t j = 0; j < operands.size() && fits; ++j) {
      const Operand* operand = at(j);
      fits = operand != nullptr && (operand->placeholder || operand->text == operands[j]);
    }
    const Operand* next = fits ? at(operands.size()) : nullptr;
    if (next == nullptr) continue;
    if (!next->placeholder) {
      if (std::find(kinds.words.begin(), kinds.words.end(), next->text) == kinds.words.end())
        kinds.words.push_back(next->text);
    } else if (NamesFile(next->text)) {
      kinds.files = true;
    }
  }
  return kinds;
}

std::vector<std::string> UsageSynopsis::Choices(const std::string& option) const {
  const auto it = FChoices.find(option);
  return it == FChoices.end() ? std::vector<std::string>{} : it->second;
}

} // namespace tolvane
