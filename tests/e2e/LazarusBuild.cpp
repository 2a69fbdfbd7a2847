#include "LazarusBuild.h"

#include <algorithm>

std::vector<std::string> FpcCommandOf(const host::ProjectFile& project, const std::string& exeFolder) {
  std::vector<std::string> fpc = {"fpc", "-FU" + project.Options().GetOptionValue("UnitOutputDir"), "-FE" + exeFolder};
  const std::string unitDir = project.Options().GetOptionValue("UnitDir");
  for (std::size_t from = 0; from <= unitDir.size();) {
    const std::size_t end = std::min(unitDir.find(';', from), unitDir.size());
    fpc.push_back("-Fu" + unitDir.substr(from, end - from));
    from = end + 1;
  }
  fpc.push_back(project.SourceFileName());
  return fpc;
}
