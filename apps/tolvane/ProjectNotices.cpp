#include "ProjectNotices.h"

#include "host/Ide.h"

#include <set>
#include <string>
#include <tuple>

namespace vantor::inline VANTOR_BUILD_NS {

bool IsProjectNotice(const host::ToolMessage &message) { return message.Prefix == host::kProjectNoticePrefix; }

void TellProjectNotices(const host::Ide &ide, std::ostream &err) {
  // One process runs one IDE: what was printed of it is kept here.
  static std::set<std::tuple<std::string, int, std::string>> told;
  for (const host::ToolMessage &message : ide.Messages())
    if (IsProjectNotice(message) && told.insert({message.FileName, message.Line, message.Text}).second)
      err << "tolvane: " << message.FileName << ':' << message.Line << ": " << message.Text << '\n';
  err.flush();
}

} // namespace vantor::inline VANTOR_BUILD_NS
