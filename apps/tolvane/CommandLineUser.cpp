/*
 * Answers message boxes for a program run from the command line. AnswerMessageBox picks where the
 * answer comes from and reports it with the question; AskTerminal prompts until AnswerOf
 * recognises a word that the box allows. Prompts and reports go to standard error, apart from
 * standard output.
 */
#include "CommandLineUser.h"

#include "SignalDeferral.h"

#include "rtl/Exceptions.h"
#include "rtl/TextCase.h"

#include <iostream>
#include <unistd.h>

namespace tolvane {
namespace {

// The question on one line: each line break (CR LF, CR or LF) becomes a blank.
std::string OneLine(const std::string& text) {
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Skips the CR of a CR LF pair, so that the LF alone makes one blank and not two.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += c == '\r' || c == '\n' ? ' ' : c;
  }
  return line;
}

const char* WordOf(int answer) { return answer == vcl::IDYES ? "yes" : answer == vcl::IDNO ? "no" : "cancel"; }

} // namespace

int AnswerOf(const std::string& typed) {
  const std::string word = rtl::LowerCase(rtl::Trim(typed));
  if (word == "yes" || word == "y") return vcl::IDYES;
  if (word == "no" || word == "n") return vcl::IDNO;
  if (word == "cancel" || word == "c") return vcl::IDCANCEL;
  return 0;
}

CommandLineUser::CommandLineUser(std::deque<int> answers, bool yesToAll)
    : FAnswers(std::move(answers)), FYesToAll(yesToAll) {}

int CommandLineUser::AnswerMessageBox(const vcl::TMessageBoxRequest& request) {
  // Stays No when nothing was given beforehand and standard input is not a terminal.
  int answer = vcl::IDNO;
  if (!FAnswers.empty()) {
    answer = FAnswers.front();
    FAnswers.pop_front();
  } else if (FYesToAll) {
    answer = vcl::IDYES;
  } else if (isatty(STDIN_FILENO)) {
    const std::optional<int> typed = AskTerminal(request);
    // A question that an interruption ends is answered by no one: the command stops where
    // it can keep or take back what it did.
    if (!typed) {
      std::cerr << "tolvane: " << request.Caption << ": " << OneLine(request.Text) << " (interrupted)\n";
      throw rtl::EAbort();
    }
    answer = *typed;
  }
  std::cerr << "tolvane: " << request.Caption << ": " << OneLine(request.Text) << " " << WordOf(answer) << '\n';
  return answer;
}

std::optional<int> CommandLineUser::AskTerminal(const vcl::TMessageBoxRequest& request) {
  // The mask leaves only the kind of buttons, since Flags can carry other bits as well.
  const bool cancel = (request.Flags & vcl::MB_TYPEMASK) == vcl::MB_YESNOCANCEL;
  for (;;) {
    std::cerr << request.Caption << ": " << OneLine(request.Text) << (cancel ? " [y/n/c] " : " [y/n] ") << std::flush;
    std::string line;
    // Waiting here, before getline, lets a deferred signal end the question.
    if (!TSignalDeferral::WaitForInput(STDIN_FILENO)) return std::nullopt;
    // At the end of input asking again would loop forever, so Cancel is taken where offered, else
    // No.
    if (!std::getline(std::cin, line)) return cancel ? vcl::IDCANCEL : vcl::IDNO;
    const int answer = AnswerOf(line);
    // "cancel" typed at a yes/no box is not on offer, so the question is repeated.
    if (answer != 0 && (cancel || answer != vcl::IDCANCEL)) return answer;
  }
}

} // namespace tolvane
