#pragma once

#include "rtl/FileSearch.h"

#include <optional>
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

// The kinds of project files the host opens: a project or package (.dpr, .dpk; the Free
// Pascal IDE's .lpi, .lpk), a project group (.bpg; .lpg); the Free Pascal IDE's three, which
// are XML.
bool IsProjectFileName(const std::string& fileName);
bool IsProjectGroupFileName(const std::string& fileName);
bool IsLazarusFileName(const std::string& fileName);

// One file name that many are compared with as SameFile compares them, its file looked up
// once.
class TFileNamed {
public:
  explicit TFileNamed(std::string fileName);
  bool Is(const std::string& fileName) const;

private:
  std::string FName;
  std::optional<rtl::TFileId> FId;
};

} // namespace host
