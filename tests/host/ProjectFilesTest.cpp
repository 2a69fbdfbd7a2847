/*
 * Reads .bpg groups, .dpr programs and .dpk packages from disk and compares the absolute names and
 * options they yield. A group gives the names of its projects, which can be passed on to
 * ProjectFile::Read; that takes the modules from the source text and the folders from a .dof file
 * beside it. Relative names start at the folder of the file that holds them, and backslashes in
 * them count as separators. Apart from the example group and the missing files, each test writes
 * its own files to a temp folder first.
 */
#include "host/ProjectFile.h"
#include "host/ProjectGroupFile.h"
#include "rtl/Exceptions.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Names = std::vector<std::string>;

// The names are compared as text, so dot steps and links in the configured folder are resolved
// once here. The weak form does not fail when the end of the path is missing.
const std::string kExamples = std::filesystem::weakly_canonical(TOLVANE_EXAMPLES_DIR).string();

// Goes the whole way from a group to its projects, on files kept in the source tree. Reports uses
// StockItems.pas out of Inventory's folder, so one file is a module of two projects.
TEST(ProjectFiles, TheExampleGroupListsItsProjectsWithTheirModulesAndSearchPaths) {
  const auto group = host::ProjectGroupFile::Read(kExamples + "/Examples.bpg");
  EXPECT_EQ(group.ProjectFileNames(),
            (Names{kExamples + "/Inventory/Inventory.dpr", kExamples + "/Reports/Reports.dpr"}));
  EXPECT_EQ(group.ActiveIndex(), 0);

  const auto inventory = host::ProjectFile::Read(group.ProjectFileNames()[0]);
  EXPECT_EQ(inventory.ModuleFileNames(),
            (Names{kExamples + "/Inventory/MainForm.pas", kExamples + "/Inventory/StockItems.pas"}));
  EXPECT_EQ(inventory.Options().GetOptionValue("UnitDir"), kExamples + "/Lib");

  const auto reports = host::ProjectFile::Read(group.ProjectFileNames()[1]);
  EXPECT_EQ(reports.ModuleFileNames(),
            (Names{kExamples + "/Reports/ReportView.pas", kExamples + "/Reports/ReportData.pas",
                   kExamples + "/Inventory/StockItems.pas"}));
  // Guards against names that look right but lead nowhere, such as one resolved from the wrong
  // folder.
  for (const std::string& module : reports.ModuleFileNames()) EXPECT_TRUE(std::filesystem::exists(module)) << module;
}

// Only names with an in clause count, so SysUtils is passed over. Comments are skipped, but
// conditionals are not evaluated: Trace is listed whether or not DEBUG is defined. The doubled
// quote in 'It''s.pas' becomes one, an absolute path stays as it is, and a second uses clause adds
// nothing.
TEST(ProjectFiles, ModulesAreTheInEntriesOfTheProgramsUsesClause) {
  TempFolder folder;
  const std::string project = folder.Write("App/App.dpr",
                                           "program App;\n"
                                           "{ uses Fake in 'Fake.pas'; }\n"
                                           "uses\n"
                                           "  SysUtils,\n"
                                           "  Main in 'Forms\\Main.pas' {MainForm},\n"
                                           "  {$IFDEF DEBUG} Trace in '..\\Shared\\Trace.pas', {$ENDIF}\n"
                                           "  Odd in 'It''s.pas',\n"
                                           "  Abs in '/opt/lib/Abs.pas';\n"
                                           "uses After in 'After.pas';\n"
                                           "begin end.\n");
  const auto app = host::ProjectFile::Read(project);
  EXPECT_EQ(app.FileName(), folder.Path() + "/App/App.dpr");
  EXPECT_EQ(app.ModuleFileNames(), (Names{folder.Path() + "/App/Forms/Main.pas", folder.Path() + "/Shared/Trace.pas",
                                          folder.Path() + "/App/It's.pas", "/opt/lib/Abs.pas"}));
  EXPECT_EQ(app.Options().GetOptionValue("UnitDir"), "") << "no options file";
}

// The names under requires are other packages and give no modules.
TEST(ProjectFiles, ThePackagesModulesAreItsContainsClause) {
  TempFolder folder;
  const std::string package = folder.Write("Pkg.dpk",
                                           "package Pkg;\r\n"
                                           "requires\r\n  rtl, vcl;\r\n"
                                           "contains\r\n  UnitA in 'UnitA.pas',\r\n  UnitB in 'Sub\\UnitB.pas';\r\n"
                                           "end.\r\n");
  EXPECT_EQ(host::ProjectFile::Read(package).ModuleFileNames(),
            (Names{folder.Path() + "/UnitA.pas", folder.Path() + "/Sub/UnitB.pas"}));
}

// The file is found as APP.DOF, and section, key and option names match in any letter case.
// SearchPath counts only under Directories, so the "wrong" one is ignored. The empty entry goes;
// $(BDS)\Lib is kept word for word, since the host cannot resolve it.
TEST(ProjectFiles, UnitDirComesFromTheDirectoriesSearchPathOfTheOptionsFile) {
  TempFolder folder;
  const std::string project = folder.Write("p/App.dpr", "program App;\nbegin end.\n");
  folder.Write("p/APP.DOF", "[Compiler]\nSearchPath=wrong\n\n[directories]\r\n"
                            "  searchpath = ..\\Lib;;Common;/abs/dir;$(BDS)\\Lib\r\nOutputDir=out\r\n");
  EXPECT_EQ(host::ProjectFile::Read(project).Options().GetOptionValue("unitdir"),
            folder.Path() + "/Lib;" + folder.Path() + "/p/Common;/abs/dir;$(BDS)\\Lib");
}

// Where the compiled units go: its readers delete old ones there, so an entry with a macro
// the host cannot expand is left out, not taken for a folder of that name.
TEST(ProjectFiles, UnitOutputDirComesFromTheDirectoriesOfTheOptionsFile) {
  TempFolder folder;
  const std::string project = folder.Write("p/App.dpr", "program App;\nbegin end.\n");
  // Of the two entries only ..\dcu is left, and OutputDir=bin does not stand in for units.
  folder.Write("p/App.dof", "[Directories]\r\nOutputDir=bin\r\nUnitOutputDir = ..\\dcu;$(BDS)\\Lib\r\n");
  EXPECT_EQ(host::ProjectFile::Read(project).Options().GetOptionValue("UnitOutputDir"), folder.Path() + "/dcu");
  // The same project is read again after its options file changed, and the old folder must not
  // linger: without the key the option is empty.
  folder.Write("p/App.dof", "[Directories]\r\nSearchPath=lib\r\n");
  EXPECT_EQ(host::ProjectFile::Read(project).Options().GetOptionValue("UnitOutputDir"), "");
}

// A rule counts if what follows its colon is a project file, in any letter case: Helper.c is none,
// and neither are the default rule or the line behind the # mark. The order is that of the rules,
// so Two comes before One although PROJECTS lists them the other way round.
TEST(ProjectFiles, GroupLinesWithoutAProjectFileAreNoProjects) {
  TempFolder folder;
  const std::string groupFile = folder.Write("G/All.bpg",
                                             "PROJECTS = One.exe Two.bpl\r\n"
                                             "default: $(PROJECTS)\r\n"
                                             "# Old.exe: Old.dpr\r\n"
                                             "Helper.exe: Helper.c\r\n"
                                             "Two.bpl: ..\\Pkg\\Two.DPK\r\n"
                                             "  $(DCC)\r\n"
                                             "One.exe: One\\One.dpr\r\n");
  const auto group = host::ProjectGroupFile::Read(groupFile);
  EXPECT_EQ(group.ProjectFileNames(), (Names{folder.Path() + "/Pkg/Two.DPK", folder.Path() + "/G/One/One.dpr"}));
  EXPECT_EQ(group.ActiveIndex(), 0);

  const auto empty = host::ProjectGroupFile::Read(folder.Write("Empty.bpg", "default: $(PROJECTS)\n"));
  // No project at all gives -1, so the index must be checked before it is used on the list.
  EXPECT_EQ(empty.ActiveIndex(), -1);
}

// Reading must fail loudly here; an empty project or group would look like a valid one without
// entries.
TEST(ProjectFiles, AMissingProjectFileRaises) {
  EXPECT_THROW(host::ProjectFile::Read("/nonexistent/App.dpr"), rtl::Exception);
  EXPECT_THROW(host::ProjectGroupFile::Read("/nonexistent/All.bpg"), rtl::Exception);
}

} // namespace
