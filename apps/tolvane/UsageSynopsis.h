#pragma once

#include "CommandLine.h"

#include <map>
#include <string>
#include <vector>

namespace tolvane {

// What a command's forms and options say about its arguments: the operands of each form
// ("get NAME" takes the word get, then a NAME) and the values an option lists
// ("interface|implementation").
class UsageSynopsis {
public:
  UsageSynopsis(const std::vector<std::string>& forms, const std::vector<OptionDef>& options);

  struct OperandKinds {
    std::vector<std::string> words; // the words the operand may be
    bool files = false;             // it may name a file
  };
  // What the next operand may be, after these operands, in the forms they fit.
  OperandKinds NextOperand(const std::vector<std::string>& operands) const;

  // The values the usage lists for the option; none when it names a placeholder only.
  std::vector<std::string> Choices(const std::string& option) const;

private:
  struct Operand {
    std::string text;       // a word, or a placeholder such as FILE
    bool placeholder;
    bool repeats;           // "UNIT..."
  };
  using Form = std::vector<Operand>;

  std::vector<Form> FForms;
  std::map<std::string, std::vector<std::string>> FChoices;
};

} // namespace tolvane
