#pragma once

#include <map>
#include <string>

namespace host {

// The options of one project, by name, names compared without case. The project's own
// options file sits beside it with the extension .dof, in INI form; its
// [Directories] SearchPath is the option "UnitDir", its [Directories] UnitOutputDir the
// option "UnitOutputDir" (where the compiled units go), both absolute.
class ProjectOptions {
public:
  // No options file, or one without the value, gives empty options.
  static ProjectOptions ReadForProject(const std::string& projectFileName);

  // The empty text for an option that is not set.
  std::string GetOptionValue(const std::string& name) const;
  void SetOptionValue(const std::string& name, const std::string& value);

private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, std::string, NoCase> FValues;
};

} // namespace host
