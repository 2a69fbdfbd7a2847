#pragma once

#include <string>

namespace host {

// A file name as a project file writes it (backslashes allowed as separators), made
// absolute against folder when it is relative, with "." and ".." steps taken out.
std::string ResolveFileName(const std::string& folder, const std::string& name);

// The folder that holds the file, absolute, without a trailing separator.
std::string FolderOfFile(const std::string& fileName);

} // namespace host
