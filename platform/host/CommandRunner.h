#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vcl {
class TBasicAction;
class TMenuItem;
} // namespace vcl

namespace host {

// The one way commands run in the IDE, whoever starts them: actions, menu items, wizards,
// keys, and the handlers of the IDE's own windows. What a command throws is reported as
// the IDE reports errors and never leaves it.
class CommandRunner {
public:
  using ErrorHandler = std::function<void(const std::string& message)>;

  // Runs the command; what it throws is reported (rtl::EAbort, the user's cancel,
  // silently). False when it failed.
  bool RunCommand(const std::function<void()>& command);
  bool Execute(vcl::TBasicAction& action);
  bool Click(vcl::TMenuItem& item);

  // Keeps the message among the errors and hands it to the error handler.
  void ReportError(const std::string& message);
  const std::vector<std::string>& Errors() const { return FErrors; }
  void ClearErrors() { FErrors.clear(); }
  void SetOnError(ErrorHandler handler) { FOnError = std::move(handler); }

private:
  std::vector<std::string> FErrors;
  ErrorHandler FOnError;
};

} // namespace host
