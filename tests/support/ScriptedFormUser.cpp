/*
 * Counts each modal form, then lets OnForm act or declines.
 */
#include "ScriptedFormUser.h"

bool ScriptedFormUser::AnswerModalForm(vcl::TForm& form) {
  ++FormsShown;
  if (!OnForm) return false;
  OnForm(form);
  return true;
}
