#pragma once

#include "vcl/Dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers in the user's place while it lives (it installs itself as the responder and puts
// the one before back when it goes), and keeps what it was asked. A message box takes the
// next of Answers, then Answer; OnBox, when set, answers instead. The folder browser is
// answered by OnBrowse, or cancelled without one. A form shown modally is cancelled: the
// user who answers forms is ScriptedFormUser.
class ScriptedUser : public vcl::TUserResponder {
public:
  ScriptedUser();
  ~ScriptedUser() override;
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override;
  std::optional<std::string> AnswerFolderBrowser(const vcl::TFolderBrowseRequest& request) override;

  std::deque<int> Answers;
  int Answer = vcl::IDNO;
  std::function<int(const vcl::TMessageBoxRequest&)> OnBox;
  std::function<std::optional<std::string>(const vcl::TFolderBrowseRequest&)> OnBrowse;

  std::vector<vcl::TMessageBoxRequest> Asked;
  std::vector<vcl::TFolderBrowseRequest> Browsed;

private:
  vcl::TUserResponder* FPrevious;
};
