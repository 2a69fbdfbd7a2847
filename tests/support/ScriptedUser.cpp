/*
 * Stands in as the user responder and records each request before answering it, so a request is
 * kept even when a callback throws.
 */
#include "ScriptedUser.h"

ScriptedUser::ScriptedUser() : FPrevious(vcl::SetUserResponder(this)) {}

// Nested users must go in reverse order, as each restores the one it found.
ScriptedUser::~ScriptedUser() { vcl::SetUserResponder(FPrevious); }

int ScriptedUser::AnswerMessageBox(const vcl::TMessageBoxRequest& request) {
  Asked.push_back(request);
  if (OnBox) return OnBox(request);
  if (Answers.empty()) return Answer;
  const int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedUser::AnswerFolderBrowser(const vcl::TFolderBrowseRequest& request) {
  Browsed.push_back(request);
  if (!OnBrowse) return TUserResponder::AnswerFolderBrowser(request);
  return OnBrowse(request);
}
