#include "CommonOptions.h"

#include "CommandLineUser.h"

#include "host/HostPaths.h"

namespace tolvane {

bool IsProjectFile(const std::string& fileName) {
  return host::IsProjectFileName(fileName) || host::IsProjectGroupFileName(fileName);
}

std::optional<std::string> ProjectOption(const ParsedArgs& args) {
  std::optional<std::string> project = args.Value("--project");
  if (project && !IsProjectFile(*project))
    throw UsageError(std::string("--project takes a ") + kProjectFileKinds + " file, not '" + *project + "'");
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
