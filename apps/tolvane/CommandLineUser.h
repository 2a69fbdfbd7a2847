#pragma once

#include "vcl/Dialogs.h"

#include <deque>
#include <optional>
#include <string>

namespace tolvane {

// yes, no or cancel (any case, or their first letters) as the answer they stand for; 0 for
// anything else.
int AnswerOf(const std::string& typed);

// The add-in's questions, answered from --answer in order, then Yes to all when told so,
// then on the terminal, else No. Every question and its answer is told on standard error.
// A signal that a command defers (TSignalDeferral) while a question waits on the terminal
// ends the question with rtl::EAbort; the answers given beforehand stay what they are.
class CommandLineUser : public vcl::TUserResponder {
public:
  explicit CommandLineUser(std::deque<int> answers, bool yesToAll = false);

  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override;

private:
  // Nothing when a deferred signal came while the question waited.
  static std::optional<int> AskTerminal(const vcl::TMessageBoxRequest& request);

  std::deque<int> FAnswers;
  bool FYesToAll;
};

} // namespace tolvane
