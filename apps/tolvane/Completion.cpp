/*
 * Works out what may follow in a partly typed command line. Complete first has Join mend the words
 * that the shell cut at "=" and ":", then ReadLine walks them from left to right to learn the
 * command, its operands and an option still waiting for its value. That state decides which
 * candidates are offered: option values, option names, command names or operands. Matching then
 * keeps those that start with the typed text. Nothing is kept between calls.
 */
#include "Completion.h"

#include "UsageSynopsis.h"

#include <optional>

namespace tolvane {
namespace {

// bash makes words of its own of "=" and ":"; they join the words on either side again.
struct JoinedWords {
  std::vector<std::string> words;
  bool currentContinuesLast = false;
};

// "--build", "=", "60" become the one word "--build=60". When the list ends after "=", the last
// word is "--build=" and currentContinuesLast tells that the word being completed belongs to it. A
// "=" or ":" with no word before it stays a word of its own.
JoinedWords Join(const std::vector<std::string>& before) {
  JoinedWords joined;
  bool glue = false;
  for (const std::string& word : before) {
    if ((word == "=" || word == ":") && !joined.words.empty()) {
      joined.words.back() += word;
      glue = true;
    } else if (glue) {
      joined.words.back() += word;
      glue = false;
    } else {
      joined.words.push_back(word);
    }
  }
  joined.currentContinuesLast = glue;
  return joined;
}

std::optional<OptionDef> FindOption(const std::string& name, const std::vector<OptionDef>& options) {
  for (const OptionDef& option : options)
    if (option.name == name) return option;
  return std::nullopt;
}

// The candidates are compared without the prefix, which is put back in front because the shell
// replaces the whole word: for "--build=6" the typed part is "6", and a candidate "60" is returned
// as "--build=60".
Completion Matching(const std::vector<std::string>& candidates, const std::string& current,
                    const std::string& prefix = "") {
  Completion completion;
  for (const std::string& candidate : candidates)
    if (candidate.starts_with(current)) completion.words.push_back(prefix + candidate);
  return completion;
}

// What the words before the one being completed tell: the command, its operands, and an
// option that still waits for its value.
struct LineState {
  // Set by any word in the command's place, known or not, so that the words after an unknown
  // command are not taken for commands.
  bool commandGiven = false;
  const Command* command = nullptr; // nullptr for "help" or an unknown command
  bool helpTopic = false;           // the command is "help"
  bool operandsOnly = false;        // after the command's "--"
  std::vector<std::string> operands;
  std::string waitingOption;        // takes the word being completed as its value
};

// The options known where the next word stands.
std::vector<OptionDef> OptionsAt(const LineState& state, const GlobalOptions& globals) {
  std::vector<OptionDef> options;
  if (state.command != nullptr) {
    options = state.command->options;
    options.emplace_back().name = "--help";
  }
  options.insert(options.end(), globals.anywhere.begin(), globals.anywhere.end());
  if (!state.commandGiven) options.insert(options.end(), globals.beforeCommand.begin(), globals.beforeCommand.end());
  return options;
}

LineState ReadLine(const CommandTable& commands, const GlobalOptions& globals, const std::vector<std::string>& words) {
  LineState state;
  for (const std::string& word : words) {
    // The word after an option that takes a value is that value whatever it looks like, even "--"
    // or a command's name, so this test comes first.
    if (!state.waitingOption.empty()) {
      state.waitingOption.clear();
    } else if (!state.operandsOnly && word == "--") {
      // Before the command "--" only ends the program's options.
      state.operandsOnly = state.commandGiven;
    } else if (!state.operandsOnly && word.size() > 1 && word[0] == '-') {
      // A word such as "--build=60" matches no option name and so leaves nothing waiting, which is
      // right, since it brings its value along. Which names are known depends on whether the
      // command has been read yet.
      const std::optional<OptionDef> option = FindOption(word, OptionsAt(state, globals));
      if (option && option->takesValue) state.waitingOption = word;
    } else if (!state.commandGiven) {
      state.commandGiven = true;
      state.helpTopic = word == "help";
      for (const Command& command : commands)
        if (word == command.name) state.command = &command;
    } else {
      state.operands.push_back(word);
    }
  }
  return state;
}

std::vector<std::string> CommandNames(const CommandTable& commands) {
  std::vector<std::string> names;
  for (const Command& command : commands) names.push_back(command.name);
  // "help" has no entry in the table; ReadLine knows it by its word.
  names.push_back("help");
  return names;
}

std::vector<std::string> OptionNames(const std::vector<OptionDef>& options) {
  std::vector<std::string> names;
  for (const OptionDef& option : options) names.push_back(option.name);
  return names;
}

} // namespace

// Values are tried first, then option names, then what fits the command's place, and operands
// last. Each step returns, so a later one can rely on the earlier cases being ruled out.
Completion Complete(const CommandTable& commands, const GlobalOptions& globals,
                    const std::vector<std::string>& before, const std::string& current) {
  const JoinedWords joined = Join(before);
  std::vector<std::string> words = joined.words;
  std::string typed = current;
  std::string valueOf, prefix;
  if (joined.currentContinuesLast) {
    // "--build=" then the word: a value; after a ":" nothing is known to fit.
    const std::string last = words.back();
    words.pop_back();
    if (!last.starts_with("--") || !last.ends_with("=")) return {};
    // The "=" is cut off, as FindOption and the synopsis know the option by its bare name.
    valueOf = last.substr(0, last.size() - 1);
  } else if (current.starts_with("--") && current.find('=') != std::string::npos) {
    // A shell that keeps "--build=6" one word.
    valueOf = current.substr(0, current.find('='));
    prefix = current.substr(0, current.find('=') + 1);
    typed = current.substr(prefix.size());
  }

  const LineState state = ReadLine(commands, globals, words);
  // This is the form with a space, "--build 6": the option is the last whole word and the typed
  // text is the value alone, so no prefix is needed.
  if (!state.waitingOption.empty() && valueOf.empty()) valueOf = state.waitingOption;
  if (!valueOf.empty()) {
    const bool global = FindOption(valueOf, globals.anywhere).has_value();
    // An option that is not global can only be looked up in a known command's forms.
    if (!global && state.command == nullptr) return {};
    const UsageSynopsis synopsis = global ? UsageSynopsis({}, globals.anywhere)
                                          : UsageSynopsis(state.command->Forms(), state.command->options);
    return Matching(synopsis.Choices(valueOf), typed, prefix);
  }

  // After the command's "--" a word with a leading "-" is an operand.
  const bool option = !state.operandsOnly && current.starts_with("-");
  if (!state.commandGiven) return option ? Matching(OptionNames(OptionsAt(state, globals)), current)
                                         : Matching(CommandNames(commands), current);
  if (state.helpTopic)
    return state.operands.empty() && !option ? Matching(CommandNames(commands), current) : Completion{};
  if (state.command == nullptr) return {};
  if (option) return Matching(OptionNames(OptionsAt(state, globals)), current);

  const UsageSynopsis synopsis(state.command->Forms(), state.command->options);
  const UsageSynopsis::OperandKinds next = synopsis.NextOperand(state.operands);
  Completion completion = Matching(next.words, current);
  // Matching leaves files false, so whether file names fit is taken over from the forms here.
  completion.files = next.files;
  return completion;
}

} // namespace tolvane
