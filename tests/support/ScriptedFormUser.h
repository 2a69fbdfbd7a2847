#pragma once

#include "ScriptedUser.h"
#include "widgets/Forms.h"

#include <functional>

// A ScriptedUser who answers the forms shown modally too: OnForm acts on each once it is
// up, and a form is cancelled without it. FormsShown counts them.
class ScriptedFormUser : public ScriptedUser, public vcl::TFormResponder {
public:
  bool AnswerModalForm(vcl::TForm& form) override;

  std::function<void(vcl::TForm&)> OnForm;
  int FormsShown = 0;
};
