/*
 * Turns arguments into options and operands, checks them against a command's table and makes the
 * help from the same table. ParseArgs fills a ParsedArgs; Command::Run then picks the sub-command
 * and checks its options and operand count before calling it. UsageText puts the help together
 * from Forms, Synopsis and OptionList. Mistakes in the call are thrown as UsageError, not printed
 * here. The remaining functions shape output: build numbers, escaped lines and JSON strings.
 */
#include "CommandLine.h"

#include "NameSuggestion.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <sstream>

namespace tolvane {

int Report(const std::string& message) {
  std::cerr << "tolvane: " << message << '\n';
  return 1;
}

std::string WithEscapedLineBreaks(const std::string& value) {
  std::string line;
  for (char c : value) {
    if (c == '\n') line += "\\n";
    else if (c == '\r') line += "\\r";
    else if (c == '\\' && value.find_first_of("\r\n") != std::string::npos) line += "\\\\";
    else line += c;
  }
  return line;
}

std::optional<std::string> ParsedArgs::Value(const std::string& option) const {
  auto it = FOptions.find(option);
  if (it == FOptions.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

const std::vector<std::string>& ParsedArgs::Values(const std::string& option) const {
  // The shared empty list lets the method return a reference even for an option that was not
  // given.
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
  // from_chars stops at the first character that does not fit, so ptr must have reached the end:
  // "12x" yields 12 but is refused. An empty text or a number too large for long long sets error.
  if (error != std::errc() || ptr != end || value < min || value > max)
    throw UsageError(option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                     ", not '" + *text + "'");
  return value;
}

namespace {

[[noreturn]] void UnknownOption(const std::string& name, const std::vector<OptionDef>& known) {
  // ParseArgs handles --help outside the table, so it is added by hand to be suggested as well.
  std::vector<std::string> names = {"--help"};
  for (const OptionDef& option : known) names.push_back(option.name);
  const std::string suggestion = DidYouMean(name, names);
  if (suggestion.empty())
    throw UsageError("unknown option '" + name + "' (an operand that starts with '-' goes after '--')");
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
    // This test comes before the option checks, so that after "--" even "--help" is kept as an
    // operand.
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
    // Without '=' the search gives npos and the name is the whole argument. Only the first '='
    // splits, so "--name=a=b" has the value "a=b".
    const std::string name = arg.substr(0, equals);
    const OptionDef* def = nullptr;
    for (const OptionDef& s : known)
      if (s.name == name) def = &s;
    if (def == nullptr) UnknownOption(name, known);
    // Creates the entry on first sight, which is what makes Has answer true; repeated options add
    // to the same list.
    auto& values = parsed.FOptions[name];
    if (!def->takesValue) {
      if (equals != std::string::npos) throw UsageError("option '" + name + "' takes no value");
      // A flag stores an empty string for each time it is given, so Value returns "" for it and
      // not nullopt.
      values.emplace_back();
    } else if (equals != std::string::npos) {
      values.push_back(arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, so "--name --help" gives the value
      // "--help". The increment keeps the loop from reading it a second time.
      values.push_back(args[++i]);
    } else {
      throw UsageError("option '" + name + "' needs a value");
    }
  }
  return parsed;
}

namespace {

constexpr std::size_t kHelpWidth = 88;

// Brackets mark an option that may be left out: an optional, repeating one with a value N reads
// "[--name N]...".
std::string Synopsis(const OptionDef& option) {
  std::string text = option.name;
  if (option.takesValue) text += " " + (option.value.empty() ? std::string("VALUE") : option.value);
  if (!option.required) text = "[" + text + "]";
  if (option.repeats) text += "...";
  return text;
}

// The words laid out on lines of at most kHelpWidth, each after the first indented.
std::string Wrapped(const std::vector<std::string>& words, const std::string& first, std::size_t indent) {
  // text gathers the whole result, while line mirrors only the current line, so that its size
  // tells how much room is left.
  std::string text = first, line = first;
  for (const std::string& word : words) {
    // A word too long for any line is still put after the bare indent and sticks out, since
    // breaking there would only leave a blank line.
    if (line.size() + 1 + word.size() > kHelpWidth && line.size() > indent) {
      text += '\n' + std::string(indent, ' ');
      line = std::string(indent, ' ');
    } else if (!line.empty() && line.back() != ' ') {
      text += ' ';
      line += ' ';
    }
    text += word;
    line += word;
  }
  return text + "\n";
}

} // namespace

std::string OptionList(const std::vector<OptionDef>& options) {
  // The help stands in one column; an option too long for the column before it has its
  // help begin on the next line.
  constexpr std::size_t kLongest = 14;
  std::size_t width = 0;
  const auto head = [](const OptionDef& option) {
    return option.name + (option.takesValue ? " " + option.value : std::string());
  };
  for (const OptionDef& option : options)
    if (head(option).size() <= kLongest) width = std::max(width, head(option).size());
  // Two blanks before the option and at least three after the widest one that counts for the
  // column.
  const std::string indent(width + 5, ' ');
  std::string text;
  for (const OptionDef& option : options) {
    std::string first = "  " + head(option);
    // With a column of 14 the indent is 19: an option of 15 characters still fits with two blanks
    // after it, one of 16 gets a line of its own.
    if (first.size() + 2 > indent.size()) text += first + "\n", first = indent;
    else first.resize(indent.size(), ' ');
    std::size_t start = 0;
    for (bool firstLine = true;; firstLine = false) {
      const std::size_t end = option.help.find('\n', start);
      // On the last line end is npos, and the oversized count makes substr take the rest. An empty
      // help still gives one line, so the option itself is shown.
      text += (firstLine ? first : indent) + option.help.substr(start, end - start) + "\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return text;
}

std::string UsageText(const Command& command) {
  const std::vector<std::string> forms = command.Forms();
  // A single form that contains "--" turns off the table's options for the whole usage, not just
  // for that form.
  const bool formsNameOptions = std::any_of(forms.begin(), forms.end(),
                                            [](const std::string& form) { return form.find("--") != std::string::npos; });
  std::string text;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const std::string lead = std::string(i == 0 ? "Usage: " : "       ") + "tolvane " + command.name + " ";
    std::vector<std::string> words;
    std::istringstream form(forms[i]);
    for (std::string word; form >> word;) words.push_back(word);
    if (i == 0 && !formsNameOptions)
      for (const OptionDef& option : command.options) words.push_back(Synopsis(option));
    text += Wrapped(words, lead, lead.size());
  }
  if (!command.description.empty()) text += "\n" + command.description;
  if (!command.options.empty()) text += '\n' + OptionList(command.options);
  if (!command.notes.empty()) text += "\n" + command.notes;
  return text;
}

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// "a", "a or b", "a, b or c".
std::string Alternatives(const std::vector<std::string>& items, const std::string& last = " or ") {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
  return text;
}

std::string FormOf(const SubCommand& sub) {
  std::string form = sub.name;
  if (!sub.operands.empty()) form.append(" ").append(sub.operands);
  return form;
}

// "'config set'".
std::string Quoted(const char* command, const SubCommand& sub) {
  std::string text = "'";
  text.append(command).append(" ").append(sub.name).append("'");
  return text;
}

// What a sub-command takes after its name: "one NAME", "a NAME and a VALUE".
std::string OperandsTaken(const std::vector<std::string>& placeholders) {
  if (placeholders.empty()) return "no operand";
  if (placeholders.size() == 1) return "one " + placeholders.front();
  std::vector<std::string> each;
  for (const std::string& placeholder : placeholders) each.push_back("a " + placeholder);
  return Alternatives(each, " and ");
}

} // namespace

std::vector<std::string> Command::Forms() const {
  if (subCommands.empty()) return forms;
  std::vector<std::string> made;
  for (const SubCommand& sub : subCommands) {
    std::string form = FormOf(sub);
    // Options appear in the order the sub-command lists them; a name that is not in the command's
    // table adds nothing.
    for (const std::string& name : sub.options)
      for (const OptionDef& option : options)
        if (option.name == name) form.append(" ").append(Synopsis(option));
    made.push_back(form);
  }
  return made;
}

int Command::Run(const ParsedArgs& args, std::ostream& out) const {
  if (subCommands.empty()) return run(args, out);
  std::vector<std::string> names, forms;
  for (const SubCommand& sub : subCommands) {
    names.push_back(sub.name);
    forms.push_back(FormOf(sub));
  }
  if (args.Operands().empty()) throw UsageError("expected " + Alternatives(forms));
  const std::string& typed = args.Operands()[0];
  const auto sub = std::find_if(subCommands.begin(), subCommands.end(),
                                [&](const SubCommand& candidate) { return typed == candidate.name; });
  if (sub == subCommands.end()) throw UsageError("unknown action '" + typed + "'; expected " + Alternatives(names));
  // An option that goes with some sub-commands alone, given with another.
  for (const OptionDef& option : options) {
    // Passes over options that were not given or that the chosen sub-command lists.
    if (!args.Has(option.name) || std::find(sub->options.begin(), sub->options.end(), option.name) != sub->options.end())
      continue;
    std::vector<std::string> takers;
    for (const SubCommand& taker : subCommands)
      if (std::find(taker.options.begin(), taker.options.end(), option.name) != taker.options.end())
        takers.push_back(Quoted(name, taker));
    // An option that no sub-command lists belongs to the command as a whole and is accepted with
    // each of them.
    if (!takers.empty()) throw UsageError(option.name + " goes with " + Alternatives(takers));
  }
  const std::vector<std::string> placeholders = Words(sub->operands);
  // The operands still begin with the sub-command's name, hence the one more: "NAME VALUE" asks
  // for three.
  if (args.Operands().size() != placeholders.size() + 1)
    throw UsageError(Quoted(name, *sub) + " takes " + OperandsTaken(placeholders));
  return sub->run(args, out);
}

std::string BuildNumbers(const std::string& separator) {
  std::string numbers;
// #number turns the macro's argument into text; the separator goes before every number but the
// first.
#define TOLVANE_APPEND_BUILD(number) numbers += (numbers.empty() ? "" : separator) + #number;
  VANTOR_FOR_EACH_BUILD(TOLVANE_APPEND_BUILD)
#undef TOLVANE_APPEND_BUILD
  return numbers;
}

std::string DefaultBuild() {
  const std::string numbers = BuildNumbers(" ");
  // With a single build there is no blank, find gives npos and the whole text is returned.
  return numbers.substr(0, numbers.find(' '));
}

namespace {

// The length of the UTF-8 character at text[at], or 0 for a byte that begins none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could begin only overlong forms, and
  // from 0xF5 on the code point would be too large.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5                 ? 4
                                                                           : 0;
  // Must come before the loop: a character cut off by the end of the text counts as invalid
  // instead of being read past it.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  const auto second = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0;
  // For example E0 80 80 is an overlong form, and ED A0 80 would be the surrogate U+D800.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90))
    return 0;
  return length;
}

} // namespace

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::size_t length = Utf8Length(text, at);
    if (length == 0) {
      json += "\\uFFFD";
      ++at;
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      json += "\\u00";
      json += kHex[(c >> 4) & 0xF];
      json += kHex[c & 0xF];
    } else {
      // Copies the character with all its bytes, so text beyond ASCII stays readable UTF-8.
      json.append(text.substr(at, length));
    }
    at += length;
  }
  return json + '"';
}

} // namespace tolvane
