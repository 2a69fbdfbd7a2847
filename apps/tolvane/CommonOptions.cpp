/*
 * Reads the options that several commands share and hands each back as a checked value. An option
 * that was not given comes back as an empty optional or an empty list, so that the caller can
 * apply its own default. A value that does not fit ends in a UsageError.
 */
#include "CommonOptions.h"

#include "CommandLineUser.h"

#include "host/HostPaths.h"
#include "rtl/FileText.h"
#include "rtl/Paths.h"

#include <algorithm>
#include <string_view>

namespace tolvane {

namespace {

// More threads than any machine has processors for reading folders.
constexpr long long kMostSearchThreads = 1024;

} // namespace

bool IsProjectFile(const std::string& fileName) {
  return host::IsProjectFileName(fileName) || host::IsProjectGroupFileName(fileName);
}

std::optional<std::string> ProjectOption(const ParsedArgs& args) {
  std::optional<std::string> project = args.Value("--project");
  if (project && !IsProjectFile(*project))
    throw UsageError(std::string("--project takes a ") + kProjectFileKinds + " file, not '" + *project + "'");
  return project;
}

std::optional<int> ThreadsOption(const ParsedArgs& args) {
  const std::optional<long long> threads = args.Integer("--threads", 1, kMostSearchThreads);
  if (!threads) return std::nullopt;
  // Nothing is lost in the cast: the upper bound asked for above is 1024.
  return static_cast<int>(*threads);
}

std::optional<std::string> SearchPathOption(const ParsedArgs& args, const std::string& option) {
  std::optional<std::string> value = args.Value(option);
  // The empty value has to be ruled out before its first character is looked at.
  if (!value || value->empty() || (*value)[0] != '@') return value;
  const std::string fileName = value->substr(1);
  if (fileName.empty()) throw UsageError(option + " @FILE names no file; a folder named '@' is given as ./@");
  std::string text;
  try {
    text = rtl::ReadFileBytes(fileName);
  } catch (const rtl::EFileReadError& e) {
    throw rtl::EFileReadError(option + " " + *value + ": " + e.Message());
  }
  std::string path;
  // Entries "/a", " " and "/b" give "/a;/b". A FILE with nothing but blanks gives an empty path,
  // which still counts as a given option.
  for (const std::string& entry : rtl::SplitPathList(text, ";\r\n"))
    if (entry.find_first_not_of(" \t") != std::string::npos) path.append(path.empty() ? "" : ";").append(entry);
  return path;
}

std::deque<int> AnswerOptions(const ParsedArgs& args) {
  std::deque<int> answers;
  for (const std::string& word : args.Values("--answer")) {
    const int answer = AnswerOf(word);
    if (answer == 0) throw UsageError("--answer takes yes, no or cancel, not '" + word + "'");
    answers.push_back(answer);
  }
  return answers;
}

} // namespace tolvane
