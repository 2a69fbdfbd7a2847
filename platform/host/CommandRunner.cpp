/*
 * Runs commands behind a barrier that turns exceptions into recorded messages; actions and menu
 * clicks go through the same function.
 */
#include "host/CommandRunner.h"

#include "rtl/Exceptions.h"
#include "vcl/Actions.h"
#include "vcl/MenuItem.h"

namespace host {

bool CommandRunner::RunCommand(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const rtl::EAbort&) {
    // Handlers are tried in order, so this one stands before std::exception to keep a cancel out
    // of the errors.
    return false;
  } catch (const std::exception& e) {
    ReportError(e.what());
  } catch (...) {
    ReportError("The command failed with an exception of unknown type");
  }
  return false;
}

bool CommandRunner::Execute(vcl::TBasicAction& action) {
  return RunCommand([&] { action.Execute(); });
}

bool CommandRunner::Click(vcl::TMenuItem& item) {
  return RunCommand([&] { item.Click(); });
}

void CommandRunner::ReportError(const std::string& message) {
  FErrors.push_back(message);
  if (FOnError) FOnError(message);
}

} // namespace host
