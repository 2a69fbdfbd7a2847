#pragma once

#include <string>

namespace host {

// A file name as a project file writes it (backslashes allowed as separators), made
// absolute against folder when it is relative, with "." and ".." steps taken out.
std::string ResolveFileName(const std::string& folder, const std::string& name);

// The folder that holds the file, absolute, without a trailing separator.
std::string FolderOfFile(const std::string& fileName);

// Whether two absolute file names name the same file: the same file on disk when both
// exist, else the same name, compared as the host compares file names (case ignored).
bool SameFile(const std::string& a, const std::string& b);

} // namespace host
