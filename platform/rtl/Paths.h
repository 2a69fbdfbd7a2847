#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

constexpr char PathDelim = '/';

// Everything after the last delimiter.
std::string ExtractFileName(std::string_view fileName);
// Everything up to and including the last delimiter; "" when there is none.
std::string ExtractFilePath(std::string_view fileName);
// The directory part without its trailing delimiter, except that the root stays "/".
std::string ExtractFileDir(std::string_view fileName);
// The last extension of the name part, with its dot ("a.b.pas" gives ".pas"); "" when the
// name has no dot. A dot in a directory name is not an extension.
std::string ExtractFileExt(std::string_view fileName);
// Whether the file name's extension is this one (".pas"), compared without regard to case.
bool HasFileExt(std::string_view fileName, std::string_view extension);
// fileName with its extension replaced by extension (which carries its own dot), or with
// extension appended when there is none.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);

std::string IncludeTrailingPathDelimiter(std::string_view path);
// Removes one trailing delimiter, so "/" becomes "".
std::string ExcludeTrailingPathDelimiter(std::string_view path);

// The entries of a list of folders (a search path), in order: the text between the
// separators (';', or each character of separators), empty entries left out.
std::vector<std::string> SplitPathList(std::string_view path, std::string_view separators = ";");

// A file that is not a directory (links followed).
bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& directory);

} // namespace rtl
