#include "CommonOptions.h"

#include "CommandLineUser.h"

#include "rtl/Paths.h"

namespace tolvane {

bool IsProjectFile(const std::string& fileName) {
  return rtl::HasFileExt(fileName, ".dpr") || rtl::HasFileExt(fileName, ".dpk") || rtl::HasFileExt(fileName, ".bpg");
}

std::optional<std::string> ProjectOption(const ParsedArgs& args) {
  std::optional<std::string> project = args.Value("--project");
  if (project && !IsProjectFile(*project))
    throw UsageError("--project takes a .dpr, .dpk or .bpg file, not '" + *project + "'");
  return project;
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
