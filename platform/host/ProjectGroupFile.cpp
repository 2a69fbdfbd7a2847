/*
 * Collects the projects a group names: a Lazarus group goes to its own reader, any other is
 * scanned line by line as a make file, keeping file order and duplicates.
 */
#include "host/ProjectGroupFile.h"

#include "host/HostPaths.h"
#include "host/LazarusFiles.h"
#include "rtl/Paths.h"
#include "rtl/FileText.h"
#include "rtl/TextCase.h"

namespace host {

ProjectGroupFile ProjectGroupFile::Read(const std::string& fileName) {
  const std::string name = ResolveFileName(".", fileName);
  if (IsLazarusFileName(name)) return ReadLazarusProjectGroup(name);
  ProjectGroupFile group(name, {});
  const std::string text = rtl::ReadFileBytes(group.FFileName);
  const std::string folder = FolderOfFile(group.FFileName);
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    // Steps over one break character, so CRLF yields an extra empty line, skipped below; after an
    // unterminated last line it passes the text's size and ends the loop.
    from = end + 1;
    // Rules start in the first column; commands are indented, comments start with #.
    if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '#' || line[0] == '!') continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos || rtl::Trim(line.substr(0, colon)).empty()) continue;
    const std::string source = rtl::Trim(line.substr(colon + 1));
    // `App.exe: App.dpr` adds App.dpr from the group's folder, while `default: $(PROJECTS)` names
    // no project source and is dropped.
    if (rtl::HasFileExt(source, ".dpr") || rtl::HasFileExt(source, ".dpk"))
      group.FProjectFileNames.push_back(ResolveFileName(folder, source));
  }
  return group;
}

} // namespace host
