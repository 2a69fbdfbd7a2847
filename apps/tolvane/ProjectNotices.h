#pragma once

#include "VantorBuild.h"

#include <ostream>

namespace host {
class Ide;
struct ToolMessage;
} // namespace host

namespace vantor::inline VANTOR_BUILD_NS {

// Whether a line of the message view tells what a project's reader left out (a search path
// entry whose macro the host cannot expand): no command's outcome, a warning.
bool IsProjectNotice(const host::ToolMessage &message);

// Prints the project notices of the IDE's message view not printed yet, a line each
// ("tolvane: FILE:LINE: TEXT"), on err; the command goes on as it would without them.
void TellProjectNotices(const host::Ide &ide, std::ostream &err);

} // namespace vantor::inline VANTOR_BUILD_NS
