/*
 * Turns the options of a project already read into fpc's arguments, one vector element each,
 * switches first and the source file last.
 */
#include "LazarusBuild.h"

#include "rtl/Paths.h"

std::vector<std::string> FpcCommandOf(const host::ProjectFile& project, const std::string& exeFolder) {
  std::vector<std::string> fpc = {"fpc", "-FU" + project.Options().GetOptionValue("UnitOutputDir"), "-FE" + exeFolder};
  for (const std::string& folder : rtl::SplitPathList(project.Options().GetOptionValue("UnitDir")))
    fpc.push_back("-Fu" + folder);
  fpc.push_back(project.SourceFileName());
  return fpc;
}
