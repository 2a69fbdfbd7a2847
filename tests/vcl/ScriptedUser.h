#pragma once

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <functional>
#include <string>
#include <vector>

// Answers in the user's place while it is installed: forms through OnForm, message boxes
// with Answer; it keeps what it was asked.
class ScriptedUser : public vcl::TUserResponder {
public:
  ScriptedUser() { FPrevious = vcl::SetUserResponder(this); }
  ~ScriptedUser() override { vcl::SetUserResponder(FPrevious); }
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override {
    Boxes.push_back(request);
    return Answer;
  }
  bool AnswerModalForm(vcl::TForm& form) override {
    ++FormsShown;
    if (!OnForm) return TUserResponder::AnswerModalForm(form);
    OnForm(form);
    return true;
  }

  std::function<void(vcl::TForm&)> OnForm;
  int Answer = vcl::IDOK;
  std::vector<vcl::TMessageBoxRequest> Boxes;
  int FormsShown = 0;

private:
  vcl::TUserResponder* FPrevious;
};
