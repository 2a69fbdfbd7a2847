// The project files of Lazarus (.lpi, .lpk, .lpg) as the host reads them, and the .lpi's unit
// entry as a save under a new name changes it.
#include "host/LazarusFiles.h"
#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "rtl/FileText.h"
#include "rtl/Paths.h"

#include "TempFolder.h"
#include "TextFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using Names = std::vector<std::string>;
using ota::IntfPtr;

// The target that the macros are expanded with: x86_64 and linux make $(TargetCPU)-$(TargetOS)
// read x86_64-linux, and $(FPCVer) becomes 3.2.2. It is fixed here so that the expected paths do
// not hang on an installed fpc.
const fpc::CompilerInfo kTarget{"fpc", "3.2.2", "3.2.2", "x86_64", "linux"};

std::string Lpi(const std::string &projectOptions, const std::string &searchPaths = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n" + projectOptions +
         "  </ProjectOptions>\n  <CompilerOptions>\n    <SearchPaths>\n" + searchPaths +
         "    </SearchPaths>\n  </CompilerOptions>\n</CONFIG>\n";
}

// One list of units and what the reader should make of it. Both source and modules are joined to
// the temp folder's path, not to p/, so a unit outside the project's folder can be named too, as
// lib/helper.pas is.
struct UnitsCase {
  const char *name;
  std::string projectOptions;
  std::string source; // relative to the project's folder; empty for none
  Names modules;
};

// Without a MainUnit the first unit is tried as the source, and it counts only if it is a program:
// app.lpr does, unit1.pas does not and stays a module. MainUnit 1 picks the second entry, and -1
// picks none. A unit without IsPartOfProject, such as notes.pas, is no module, nor is the main
// unit itself. Element names, attribute names and the value true are matched in any letter case.
TEST(LazarusFiles, TheProjectsUnitsAreItsModulesAndItsMainUnitItsSource) {
  const UnitsCase cases[] = {
      {"units without an index, the program first",
       "    <Units>\n"
       "      <Unit>\n        <Filename Value=\"app.lpr\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit>\n"
       "      <Unit>\n        <Filename Value=\"src/main.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
       "        <UnitName Value=\"Main\"/>\n      </Unit>\n"
       "      <Unit>\n        <Filename Value=\"../lib/helper.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
       "      </Unit>\n"
       "      <Unit>\n        <Filename Value=\"notes.pas\"/>\n        <UnitName Value=\"Notes\"/>\n      </Unit>\n"
       "    </Units>\n",
       "p/app.lpr",
       {"p/src/main.pas", "lib/helper.pas"}},
      {"older units with a count and an index, names in other cases",
       "    <General>\n      <MainUnit Value=\"1\"/>\n    </General>\n"
       "    <UNITS Count=\"3\">\n"
       "      <Unit0>\n        <Filename Value=\"forms\\unit1.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
       "        <UnitName Value=\"Unit1\"/>\n      </Unit0>\n"
       "      <Unit1>\n        <FileName Value=\"app.lpr\"/>\n        <isPartOfProject value=\"true\"/>\n      "
       "</Unit1>\n"
       "      <Unit2>\n        <Filename Value=\"unit2.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n      "
       "</Unit2>\n"
       "    </UNITS>\n",
       "p/app.lpr",
       {"p/forms/unit1.pas", "p/unit2.pas"}},
      {"no main unit",
       "    <General>\n      <MainUnit Value=\"-1\"/>\n    </General>\n"
       "    <Units>\n      <Unit>\n        <Filename Value=\"unit1.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
       "      </Unit>\n    </Units>\n",
       "",
       {"p/unit1.pas"}},
      {"files that are no Pascal sources are no modules",
       "    <Units>\n"
       "      <Unit>\n        <Filename Value=\"app.lpr\"/>\n        <IsPartOfProject Value=\"True\"/>\n      </Unit>\n"
       "      <Unit>\n        <Filename Value=\"readme.txt\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
       "      </Unit>\n"
       "      <Unit>\n        <Filename Value=\"body.inc\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
       "      </Unit>\n"
       "      <Unit>\n        <Filename Value=\"Tools.PP\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
       "      </Unit>\n"
       "    </Units>\n",
       "p/app.lpr",
       {"p/Tools.PP"}},
      {"a first unit that is no program is no main unit",
       "    <Units>\n      <Unit>\n        <Filename Value=\"unit1.pas\"/>\n        <IsPartOfProject Value=\"True\"/>\n"
       "      </Unit>\n    </Units>\n",
       "",
       {"p/unit1.pas"}},
  };
  for (const UnitsCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // The project lies one folder down, so that an entry like ../lib/helper.pas still resolves to
    // a path inside the temp folder.
    const std::string file = folder.Write("p/app.lpi", Lpi(c.projectOptions));
    const host::ProjectFile project = host::ReadLazarusProject(file, kTarget);
    EXPECT_EQ(project.FileName(), file);
    // A project without a main unit must give an empty name, so the folder is not put before an
    // empty source.
    EXPECT_EQ(project.SourceFileName(), c.source.empty() ? "" : folder.Path() + "/" + c.source);
    Names modules;
    for (const std::string &name : c.modules)
      modules.push_back(folder.Path() + "/" + name);
    // Compares whole lists, so the order of the entries in the file counts as well as their names.
    EXPECT_EQ(project.ModuleFileNames(), modules);
    // What is passed over here, such as readme.txt or a unit that is no part of the project, is
    // passed over without a notice. Notices are for search path entries that had to be dropped.
    EXPECT_TRUE(project.Notices().empty());
  }
}

// One set of search paths with the option values they should become. The expected values use {P}
// and {T} for folders that are known only once the temp folder exists.
struct PathsCase {
  const char *name;
  std::string searchPaths;
  // Empty stands for a host that found no compiler; the macros that depend on the target then have
  // no value.
  std::optional<fpc::CompilerInfo> target;
  const char *unitDir;
  const char *includeDir;
  const char *outputDir;
  std::vector<std::pair<int, std::string>> told; // the notices' lines and beginnings, in order
};

// A path is split at its semicolons, and each entry stands or falls alone:
// "src;lib/$(LCLWidgetType)" keeps src and drops the whole second entry, as half an expanded path
// would name a wrong folder. Empty entries vanish, relative ones are taken from the project's
// folder, and dot steps are resolved, so $(ProjPath)../shared ends up beside the project's folder.
// Macro names match in any letter case.
TEST(LazarusFiles, SearchPathsAreAbsoluteWithTheirMacrosExpanded) {
  const PathsCase cases[] = {
      {"macros of the compiler and the project",
       "      <IncludeFiles Value=\"$(ProjOutDir);inc\"/>\n"
       "      <OtherUnitFiles "
       "Value=\"src;lib/$(TargetCPU)-$(targetos);;$(ProjPath)../shared;/abs/fpc/$(FPCVer)/$(SrcOS)\"/>\n"
       "      <UnitOutputDirectory Value=\"lib/$(TargetCPU)-$(TargetOS)\"/>\n",
       kTarget,
       "{P}/src;{P}/lib/x86_64-linux;{T}/shared;/abs/fpc/3.2.2/unix",
       "{P}/lib/x86_64-linux;{P}/inc",
       "{P}/lib/x86_64-linux",
       {}},
      {"a macro the host does not know is left out and told",
       "      <OtherUnitFiles Value=\"src;lib/$(LCLWidgetType);$Env(HOME)/units\"/>\n",
       kTarget,
       "{P}/src",
       "",
       "",
       {{7, "OtherUnitFiles entry \"lib/$(LCLWidgetType)\" left out of the project's UnitDir: $(LCLWidgetType) is no "
            "macro"},
        {7, "OtherUnitFiles entry \"$Env(HOME)/units\" left out of the project's UnitDir: $Env(HOME) is no macro"}}},
      {"without a compiler the target's macros are left out, and what names the output folder",
       "      <IncludeFiles Value=\"$(ProjOutDir)\"/>\n"
       "      <OtherUnitFiles Value=\"src;lib/$(TargetCPU)\"/>\n"
       "      <UnitOutputDirectory Value=\"lib/$(TargetOS)\"/>\n",
       std::nullopt,
       "{P}/src",
       "",
       "",
       {{9, "UnitOutputDirectory entry \"lib/$(TargetOS)\" left out of the project's UnitOutputDir: $(TargetOS) needs "
            "the compiler's target, and no fpc answered"},
        {8, "OtherUnitFiles entry \"lib/$(TargetCPU)\" left out"},
        {7, "IncludeFiles entry \"$(ProjOutDir)\" left out of the project's IncludeDir: $(ProjOutDir) names "
            "lib/$(TargetOS)"}}},
      {"no output folder: units go beside the project",
       "      <IncludeFiles Value=\"$(ProjOutDir)\"/>\n",
       kTarget,
       "",
       "{P}",
       "",
       {}},
  };
  for (const PathsCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // Two folders deep, so that the folder above the project has a name of its own for {T}.
    const std::string file = folder.Write("T/P/app.lpi", Lpi("", c.searchPaths));
    const host::ProjectFile project = host::ReadLazarusProject(file, c.target);
    // {P} is the project's folder, {T} the one above it.
    const auto absolute = [&](std::string paths) {
      // Only the first pair names its type; the second is converted to it. Both marks must stay
      // three characters long, as the replacement below cuts out exactly three. With the temp
      // folder /x, "{P}/src;{T}/shared" becomes "/x/T/P/src;/x/T/shared".
      for (const auto &[mark, path] : {std::pair{"{P}", folder.Path() + "/T/P"}, {"{T}", folder.Path() + "/T"}})
        for (std::size_t at; (at = paths.find(mark)) != std::string::npos;)
          paths.replace(at, 3, path);
      return paths;
    };
    // The file's OtherUnitFiles, IncludeFiles and UnitOutputDirectory are asked for under the
    // option names UnitDir, IncludeDir and UnitOutputDir, the first and last of which the .dof
    // files fill too.
    EXPECT_EQ(project.Options().GetOptionValue("UnitDir"), absolute(c.unitDir));
    EXPECT_EQ(project.Options().GetOptionValue("IncludeDir"), absolute(c.includeDir));
    // When the output folder could not be expanded, this is empty, and an include path that names
    // $(ProjOutDir) is dropped with it. When none was given at all, $(ProjOutDir) is the project's
    // own folder instead.
    EXPECT_EQ(project.Options().GetOptionValue("UnitOutputDir"), absolute(c.outputDir));
    // Must stop the test on a mismatch, because the loop below indexes the notices by the number
    // expected.
    ASSERT_EQ(project.Notices().size(), c.told.size());
    for (std::size_t i = 0; i < c.told.size(); ++i) {
      EXPECT_EQ(project.Notices()[i].FileName, file);
      EXPECT_EQ(project.Notices()[i].Line, c.told[i].first);
      // Compares only the beginning, so a case may give as much of the text as matters to it. A
      // shorter notice is no trouble for substr from 0; it just compares unequal, and the full
      // text is printed.
      EXPECT_EQ(project.Notices()[i].Text.substr(0, c.told[i].second.size()), c.told[i].second)
          << project.Notices()[i].Text;
    }
  }
}

// A file counts as a unit if its Type is Unit or if it has no Type, as src/alpha.pas shows;
// Include and LFM items are left out. The Item1 under RequiredPkgs carries the same element name
// as a file's item and must not be taken for one.
TEST(LazarusFiles, APackagesUnitsAreItsFilesThatAreUnits) {
  TempFolder folder;
  const std::string file = folder.Write(
      "pkg/mypkg.lpk",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <Package Version=\"5\">\n    <Name Value=\"MyPkg\"/>\n"
      "    <CompilerOptions>\n      <SearchPaths>\n        <OtherUnitFiles Value=\"src\"/>\n"
      "        <UnitOutputDirectory Value=\"lib/$(TargetCPU)-$(TargetOS)\"/>\n      </SearchPaths>\n"
      "    </CompilerOptions>\n"
      "    <Files Count=\"4\">\n"
      "      <Item1>\n        <Filename Value=\"src/alpha.pas\"/>\n        <UnitName Value=\"Alpha\"/>\n      "
      "</Item1>\n"
      "      <Item2>\n        <Filename Value=\"src/alpha.inc\"/>\n        <Type Value=\"Include\"/>\n      </Item2>\n"
      "      <Item3>\n        <Filename Value=\"src/beta.pp\"/>\n        <Type Value=\"Unit\"/>\n      </Item3>\n"
      "      <Item4>\n        <Filename Value=\"src/form.lfm\"/>\n        <Type Value=\"LFM\"/>\n      </Item4>\n"
      "    </Files>\n"
      "    <RequiredPkgs Count=\"1\">\n      <Item1>\n        <PackageName Value=\"FCL\"/>\n      </Item1>\n"
      "    </RequiredPkgs>\n  </Package>\n</CONFIG>\n");
  // Packages go through the same reader as projects. Here the compiler options sit inside the
  // Package element, while in an .lpi they stand beside ProjectOptions.
  const host::ProjectFile package = host::ReadLazarusProject(file, kTarget);
  // A package names no program, so its source is empty, although it has modules.
  EXPECT_EQ(package.SourceFileName(), "");
  EXPECT_EQ(package.ModuleFileNames(),
            (Names{folder.Path() + "/pkg/src/alpha.pas", folder.Path() + "/pkg/src/beta.pp"}));
  // Relative search paths start at the .lpk's own folder, pkg, just as they do for a project.
  EXPECT_EQ(package.Options().GetOptionValue("UnitDir"), folder.Path() + "/pkg/src");
  EXPECT_EQ(package.Options().GetOptionValue("UnitOutputDir"), folder.Path() + "/pkg/lib/x86_64-linux");
}

// Projects and packages are both targets and keep the order of the file, b before a. A nested
// group, other.lpg, is left out, and a path with backslashes is resolved like any other:
// ..\c\c.lpi from g/ gives c/c.lpi in the temp folder.
TEST(LazarusFiles, AGroupsTargetsAreItsProjectsInOrder) {
  TempFolder folder;
  const std::string newer =
      folder.Write("g/all.lpg", "<?xml version=\"1.0\"?>\n<CONFIG>\n  <ProjectGroup FileVersion=\"2\">\n    <Targets>\n"
                                "      <Target FileName=\"b/b.lpi\"/>\n      <Target FileName=\"a/a.lpk\"/>\n"
                                "      <Target FileName=\"other.lpg\"/>\n      <Target FileName=\"..\\c\\c.lpi\"/>\n"
                                "    </Targets>\n  </ProjectGroup>\n</CONFIG>\n");
  // The older form numbers its elements, Target0 and Target1, and gives a count; the names must
  // come out just as from the plain Target elements.
  const std::string older = folder.Write(
      "g/old.lpg", "<?xml version=\"1.0\"?>\n<CONFIG>\n  <ProjectGroup FileVersion=\"1\">\n    <Targets Count=\"2\">\n"
                   "      <Target0 FileName=\"b/b.lpi\"/>\n      <Target1 FileName=\"a/a.lpk\"/>\n"
                   "    </Targets>\n  </ProjectGroup>\n</CONFIG>\n");
  const std::string g = folder.Path() + "/g/";
  const host::ProjectGroupFile group = host::ReadLazarusProjectGroup(newer);
  EXPECT_EQ(group.ProjectFileNames(), (Names{g + "b/b.lpi", g + "a/a.lpk", folder.Path() + "/c/c.lpi"}));
  // The file marks no target as active, and the first one is then taken.
  EXPECT_EQ(group.ActiveIndex(), 0);
  EXPECT_EQ(host::ReadLazarusProjectGroup(older).ProjectFileNames(), (Names{g + "b/b.lpi", g + "a/a.lpk"}));
}

// A file that must be refused, with the beginning of the message it should raise.
struct BrokenCase {
  const char *name;
  // The extension decides which reader the test calls: .lpg goes to the group reader, all others
  // to the project reader.
  const char *file;
  std::string text;
  const char *error; // after the file's name
};

TEST(LazarusFiles, AFileThatIsNoLazarusFileRaisesWithItsNameAndLine) {
  const BrokenCase cases[] = {
      {"an element left open", "app.lpi",
       "<?xml version=\"1.0\"?>\n<CONFIG>\n  <ProjectOptions>\n    <Units>\n  </ProjectOptions>\n</CONFIG>\n",
       "line 5: it is no well-formed XML"},
      {"an attribute without quotes", "pkg.lpk", "<CONFIG>\n<Package>\n<Name Value=x/>\n</Package>\n</CONFIG>\n",
       "line 3: it is no well-formed XML"},
      {"no XML at all", "app.lpi", "program App;\nbegin end.\n", "line 1: it is no well-formed XML"},
      {"an empty file", "app.lpi", "", "line 1:"},
      {"another root", "app.lpi", "<?xml version=\"1.0\"?>\n\n<Project/>\n",
       "line 3: it is no Lazarus project: its root element is <Project>, not <CONFIG>"},
      {"a package given as a project", "app.lpi", "<CONFIG>\n  <Package/>\n</CONFIG>\n",
       "line 1: it is no Lazarus project: <CONFIG> holds no <ProjectOptions>"},
      {"a project given as a group", "all.lpg", "<CONFIG>\n  <ProjectOptions/>\n</CONFIG>\n",
       "line 1: it is no Lazarus project group: <CONFIG> holds no <ProjectGroup>"},
  };
  for (const BrokenCase &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string file = folder.Write(c.file, c.text);
    try {
      if (rtl::HasFileExt(file, ".lpg"))
        host::ReadLazarusProjectGroup(file);
      else
        host::ReadLazarusProject(file, kTarget);
      // Reached only if the reader accepted the file. This records the failure without throwing,
      // so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const rtl::EFileReadError &e) {
      // The message must carry the full path, so that a user with several projects open can tell
      // which file is meant.
      const std::string expected = "Cannot read file \"" + file + "\": " + c.error;
      EXPECT_EQ(e.Message().substr(0, expected.size()), expected) << e.Message();
    }
  }
  // A missing file raises the same type as a malformed one, so a caller needs only one handler for
  // both.
  EXPECT_THROW(host::ReadLazarusProject(TempFolder().Path() + "/missing.lpi", kTarget), rtl::EFileReadError);
}

// The .lpi in CR LF with a non-ASCII title before the entries, as a project saved on another
// system may be: only the values change, every other byte stays.
TEST(LazarusFiles, ASaveUnderANewNameRenamesTheUnitsEntryInTheProjectAndItsSource) {
  TempFolder folder;
  // The title puts two-byte and four-byte characters and an escaped ampersand before the entry, so
  // a position counted in characters or in decoded text would miss the entry's bytes. Unit1's name
  // has odd spaces and single quotes, which must survive. The literals break off after \x9F
  // because the "e" that follows would be read as another hex digit.
  const std::string lpiBefore =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <ProjectOptions>\r\n"
      "    <General>\r\n      <Title Value=\"Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x98\x80 &amp; more\"/>\r\n    </General>\r\n"
      "    <Units Count=\"3\">\r\n"
      "      <Unit0>\r\n        <Filename Value=\"app.lpr\"/>\r\n        <IsPartOfProject Value=\"True\"/>\r\n"
      "      </Unit0>\r\n"
      "      <Unit1>\r\n        <Filename Value=\"src/unit1.pas\"/>\r\n        <IsPartOfProject Value=\"True\"/>\r\n"
      "        <UnitName   Value = 'Unit1' />\r\n      </Unit1>\r\n"
      "      <Unit2>\r\n        <Filename Value=\"src/other.pas\"/>\r\n        <IsPartOfProject Value=\"True\"/>\r\n"
      "        <UnitName Value=\"Other\"/>\r\n      </Unit2>\r\n"
      "    </Units>\r\n  </ProjectOptions>\r\n</CONFIG>\r\n";
  // Three things differ from the text before: the folder and the file name in Filename, and the
  // value of UnitName. The ampersand of the folder is written as &amp; here.
  const std::string lpiAfter =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <ProjectOptions>\r\n"
      "    <General>\r\n      <Title Value=\"Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x98\x80 &amp; more\"/>\r\n    </General>\r\n"
      "    <Units Count=\"3\">\r\n"
      "      <Unit0>\r\n        <Filename Value=\"app.lpr\"/>\r\n        <IsPartOfProject Value=\"True\"/>\r\n"
      "      </Unit0>\r\n"
      "      <Unit1>\r\n        <Filename Value=\"Tom&amp;Jerry/Renamed.pas\"/>\r\n        <IsPartOfProject "
      "Value=\"True\"/>\r\n"
      "        <UnitName   Value = 'Renamed' />\r\n      </Unit1>\r\n"
      "      <Unit2>\r\n        <Filename Value=\"src/other.pas\"/>\r\n        <IsPartOfProject Value=\"True\"/>\r\n"
      "        <UnitName Value=\"Other\"/>\r\n      </Unit2>\r\n"
      "    </Units>\r\n  </ProjectOptions>\r\n</CONFIG>\r\n";
  const std::string lpi = folder.Write("app.lpi", lpiBefore);
  // Other has no in clause, yet it is a module of the project, since the modules come from the
  // .lpi and not from this uses clause.
  const std::string lpr = folder.Write("app.lpr", "program App;\nuses Unit1 in 'src/unit1.pas', Other;\nbegin end.\n");
  const std::string unit = folder.Write("src/unit1.pas", "unit Unit1;\ninterface\nimplementation\nend.\n");
  folder.Write("src/other.pas", "unit Other;\ninterface\nimplementation\nend.\n");

  host::Ide ide(pascal::kPlainNames);
  const IntfPtr<ota::IOTAProject> project = ide.OpenProject(lpi, true);
  EXPECT_EQ(project->GetFileName(), lpi);
  // Two of the three entries: app.lpr is the main unit and does not count as a module.
  ASSERT_EQ(project->GetModuleCount(), 2);
  // Compares the objects themselves: looking up the .lpr must find the very project opened from
  // the .lpi, not a second module for the same program.
  EXPECT_EQ(ide.FindModule(lpr).Get(), static_cast<ota::IOTAModule *>(project.Get())) << "the source is the project's";
  const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
  // Into a folder whose name XML must escape.
  std::filesystem::create_directories(folder.Path() + "/Tom&Jerry");
  // The answer is relative to the folder of the unit, src, so the step up leads to the new folder
  // beside it.
  ide.SetSaveAsPrompt([](const std::string &) { return std::optional<std::string>("../Tom&Jerry/Renamed.pas"); });
  ASSERT_TRUE(module->Save(true, true));
  EXPECT_EQ(project->GetModule(0)->GetFileName(), folder.Path() + "/Tom&Jerry/Renamed.pas");
  // Saving the unit changes the project's two files in memory only, and this call writes them. The
  // unit is not in the list, because its own save has already written it.
  EXPECT_EQ(ide.SaveAll(), (Names{lpi, lpr})) << "the project's file and its source, with the rest";
  EXPECT_EQ(rtl::ReadFileBytes(lpi), lpiAfter);
  // The entry in the source takes the bare ampersand, which Pascal does not escape. The identifier
  // before "in" stays Unit1; only the path in quotes follows the file.
  EXPECT_EQ(rtl::ReadFileBytes(lpr), "program App;\nuses Unit1 in 'Tom&Jerry/Renamed.pas', Other;\nbegin end.\n");
}


// A package has no source of its own to correct: its file's item takes the new name.
TEST(LazarusFiles, ASaveUnderANewNameRenamesThePackagesItem) {
  TempFolder folder;
  // Kept apart only for reading; it is part of the text before, from which the expected text is
  // derived below.
  const std::string item = "      <Item1>\n        <Filename Value=\"src/alpha.pas\"/>\n"
                           "        <UnitName Value=\"Alpha\"/>\n      </Item1>\n";
  const std::string before = "<?xml version=\"1.0\"?>\n<CONFIG>\n  <Package>\n    <Files Count=\"1\">\n" + item +
                             "    </Files>\n  </Package>\n</CONFIG>\n";
  const std::string lpk = folder.Write("pkg.lpk", before);
  const std::string unit = folder.Write("src/alpha.pas", "unit Alpha;\ninterface\nimplementation\nend.\n");
  host::Ide ide(pascal::kPlainNames);
  const IntfPtr<ota::IOTAProject> package = ide.OpenProject(lpk, true);
  // The package is a module without any file editor, so a save must not count on there being a
  // source buffer.
  EXPECT_EQ(package->GetModuleFileCount(), 0) << "no source";
  const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
  // A bare name stays in the unit's folder, so the item must become src/Beta.pas and not Beta.pas.
  ide.SetSaveAsPrompt([](const std::string &) { return std::optional<std::string>("Beta.pas"); });
  ASSERT_TRUE(module->Save(true, true));
  // The rename above only changed the package in memory; this writes it under the name it has,
  // without asking.
  ASSERT_TRUE(package->Save(false, false));
  // The expected text is the old one with two replacements, so any other byte the save touched
  // would show. The quotes around Alpha confine the second replacement to the UnitName value.
  EXPECT_EQ(rtl::ReadFileBytes(lpk),
            Replaced(Replaced(before, "src/alpha.pas", "src/Beta.pas"), "\"Alpha\"", "\"Beta\""));
}

// A project file that begins with a byte order mark, as editors on some systems write it,
// or holds Latin-1 text, is renamed in as a file of UTF-8 alone: every other byte stays and
// the entry takes the new name.
TEST(LazarusFiles, ASaveUnderANewNameRenamesTheEntryOfAFileWithAByteOrderMarkOrLatin1) {
  // The declaration says UTF-8 in all three cases, even in the Latin-1 one, whose bytes \xFC and
  // \xDF are no valid UTF-8 there. The entry must be found all the same, and those bytes written
  // back unconverted.
  const struct {
    const char *name;
    // The mark's three bytes move every later position by three, so an offset counted from the
    // declaration would cut into the wrong place.
    std::string mark;        // before the declaration
    std::string description; // a Latin-1 or UTF-8 text before the entry
  } cases[] = {{"UTF-8", "", "Gr\xC3\xBC\xC3\x9F"
                             "e"},
               {"a byte order mark", "\xEF\xBB\xBF", "Gr\xC3\xBC\xC3\x9F"
                                                     "e"},
               {"Latin-1", "", "5 \xB5s, Gr\xFC\xDF"
                               "e at 3\xB0"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // The description stands before the item on purpose: what it holds can then shift the place
    // where the new name is written.
    const std::string before = c.mark +
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <Package>\n"
                               "    <Description Value=\"" + c.description + "\"/>\n"
                               "    <Files Count=\"1\">\n      <Item1>\n        <Filename Value=\"alpha.pas\"/>\n"
                               "        <UnitName Value=\"Alpha\"/>\n      </Item1>\n    </Files>\n"
                               "  </Package>\n</CONFIG>\n";
    const std::string lpk = folder.Write("pkg.lpk", before);
    const std::string unit = folder.Write("alpha.pas", "unit Alpha;\ninterface\nimplementation\nend.\n");
    host::Ide ide(pascal::kPlainNames);
    const IntfPtr<ota::IOTAProject> package = ide.OpenProject(lpk, true);
    const IntfPtr<ota::IOTAModule> module = ide.OpenFile(unit);
    ide.SetSaveAsPrompt([](const std::string &) { return std::optional<std::string>("Beta.pas"); });
    ASSERT_TRUE(module->Save(true, true));
    ASSERT_TRUE(package->Save(false, false));
    // Also shows that the mark is neither lost nor doubled, since the expected text still begins
    // with it.
    EXPECT_EQ(rtl::ReadFileBytes(lpk),
              Replaced(Replaced(before, "\"alpha.pas\"", "\"Beta.pas\""), "\"Alpha\"", "\"Beta\""));
  }
}

} // namespace
