/*
 * Works out from a command's usage strings what may come next on its command line. The constructor
 * parses the forms into operand lists and the option values into choices; the two queries only
 * read these. Lower-case tokens count as literal words and other tokens as placeholders, so the
 * spelling of a usage string decides the result.
 */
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

// A trailing separator yields no last empty part; empty parts elsewhere are kept, and IsWord drops
// them later.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

} // namespace

UsageSynopsis::UsageSynopsis(const std::vector<std::string>& forms, const std::vector<OptionDef>& options) {
  for (const std::string& text : forms) {
    Form& form = FForms.emplace_back();
    std::istringstream in(text);
    for (std::string token; in >> token;) {
      // Options named in a form ("[--force]") are the option table's to complete.
      if (token.starts_with("[") || token.starts_with("-")) continue;
      const bool repeats = token.ends_with("...");
      // The dots must go before IsWord looks at the token, as a repeated word would otherwise pass
      // for a placeholder.
      if (repeats) token.resize(token.size() - 3);
      form.push_back({token, !IsWord(token), repeats});
    }
  }
  for (const OptionDef& option : options) {
    if (option.value.find('|') == std::string::npos) continue;
    for (const std::string& choice : Split(option.value, '|'))
      if (IsWord(choice)) FChoices[option.name].push_back(choice);
  }
}

// With the forms "list", "add DIR" and "remove DIR", no operands give the three words; after "add"
// the next operand is DIR, which names no file here, so the result is empty.
UsageSynopsis::OperandKinds UsageSynopsis::NextOperand(const std::vector<std::string>& operands) const {
  OperandKinds kinds;
  for (const Form& form : FForms) {
    // Past the end of a form its last operand answers if it repeats, so "UNIT..." accepts any
    // number of names.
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
      // Several forms may share a word at this place; it is listed once, in the order of the
      // forms.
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
