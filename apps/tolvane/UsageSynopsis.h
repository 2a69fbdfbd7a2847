#pragma once

#include "CommandLine.h"

#include <map>
#include <string>
#include <vector>

namespace tolvane {

// What the "Usage:" lines of a help text say about a command's arguments: the operands of
// each form ("tolvane config get NAME" takes the word get, then a NAME) and the values an
// option lists ("[--part interface|implementation]").
class UsageSynopsis {
public:
  // The usage lines are those before the help's first blank line; command is the name
  // that follows "tolvane" in them ("" for the program's own usage).
  UsageSynopsis(const std::string& help, const std::string& command, const std::vector<OptionDef>& options);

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
  void TakeOptionValue(const std::string& option, const std::string& value);

  std::vector<Form> FForms;
  std::map<std::string, std::vector<std::string>> FChoices;
};

} // namespace tolvane
