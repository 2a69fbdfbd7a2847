#pragma once

#include "VantorBuild.h"
#include "ota/ToolsAPI.h"
#include "pascal/UnitReferences.h"
#include "rtl/FileSearch.h"
#include "rtl/FileText.h"
#include "rtl/Object.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

// A rename refused before anything is saved or asked. The reason lets a front end say it in
// its own words (the command line names FILE and NEWFILE as they were typed).
class ERenameRefused : public rtl::EArgumentException {
public:
  enum class TReason {
    NotAUnitSource,        // the module's file is no unit source file (.pas, .pp)
    NoUnitHeading,         // the file holds no unit heading of its own to take the new name
    ReadOnlyProject,       // a project that names the file, and takes the new name, is read-only
    NewFileNotAUnitSource, // the new file is no unit source file (.pas, .pp)
    NewNameNotAUnitName,   // the new file's name is no unit name (Why says why)
    NewNameReadAsKeyword,  // a unit name that the scanner reads as a keyword of its own (index)
    NewNameTaken,          // another unit of an open project, or of the new file's folder, has the name
  };
  ERenameRefused(TReason reason, const std::string& message, std::string why = {});
  ~ERenameRefused() override;

  TReason Reason() const { return FReason; }
  // What the name is not, for the new name's reasons (WhyNotAUnitName); else empty.
  const std::string& Why() const { return FWhy; }

private:
  TReason FReason;
  std::string FWhy;
};

// The files of folders by the unit each is named after (its name without extension, in any
// ASCII letter case), as FindFirst lists them: no hidden files, no folders.
class TFolderFileNames {
public:
  const std::vector<std::string>& NamedAfter(const std::string& folder, const std::string& unitName);

private:
  std::map<std::string, std::map<std::string, std::vector<std::string>>> FFolders;
};

// Renames the unit of a module: the IDE saves it under the name the user gives, the old name
// is corrected in the uses clauses of the active project's files, each correction one undo
// step and one line in the message view, the corrected files and the open projects are
// saved, and only then the files under the old name (the source and its form files) and the
// old compiled unit go.
class TRenameUnitHelper : public rtl::TObject {
public:
  explicit TRenameUnitHelper(ota::IntfPtr<ota::IOTAModule> module);
  ~TRenameUnitHelper() override;

  // Raises ERenameRefused before anything is saved or asked when the module's file is no
  // unit source file, holds no unit heading of its own for the IDE to rename, or is named by
  // a read-only project. rtl::Exception once the IDE saved the unit under a name that cannot
  // hold it (as CheckNames refuses it): the old files stay then and nothing is corrected.
  // rtl::EAbort when the user cancels the read-only question, and what the IDE raises while
  // it saves or while the project source is corrected; then no old file is deleted unless the
  // read-only question was cancelled. rtl::EFileWriteError, before any deletion, when an old
  // file changed on disk while the rename ran, or a new one is gone. An old file that stays
  // although it was to go is one line in the message view.
  void RenameUnit();

  // Raises ERenameRefused when the names alone keep the unit of fileName from being renamed
  // to newFileName: either is no unit source file (.pas, .pp), or the new name is no unit name
  // that a uses clause can hold. Either may be .pas or .pp, the new one another than the
  // old: a project names its units' files with their extensions. RenameUnit checks the name the IDE was given only once the
  // IDE has saved under it; a front end that knows the new name before the IDE asks for it
  // (the command line answers the question itself) checks it first, so that a refused
  // rename opens and saves nothing.
  static void CheckNames(const std::string& fileName, const std::string& newFileName);
  // Raises ERenameRefused (NewNameTaken) when another unit has the new name already: a unit
  // of an open project, or a unit source in the new file's folder in any letter case and
  // either extension. Two units of one name do not build together. RenameUnit checks it once
  // the IDE has saved under the name; a front end that knows the name, with the projects
  // open, checks it first.
  static void CheckNewNameFree(const std::string& fileName, const std::string& newFileName);

  // The unit a file name stands for: without folder and extension.
  static std::string UnitNameOf(const std::string& fileName);

private:
  void CheckProjectsWritable(const std::string& fileName);
  void CheckHeadingInFile(const std::string& fileName);
  void SaveCorrections();
  void CheckOldFilesUnchanged(const std::vector<std::string>& oldNames, const std::vector<rtl::TFileStamp>& stamps,
                              const std::string& newFile);
  void CheckNewFilesThere() const;
  void DeleteOldFiles(const std::vector<std::string>& oldNames);
  void DeleteOldCompiledUnits(const std::string& oldFile, const std::string& newFile);
  // The compiled unit of the source (with what fpc writes beside a .ppu, and where
  // formCopies the form files it copies into an output folder) beside it and in the folders.
  void DeleteCompiledUnit(TFolderFileNames& names, const std::string& sourceFile,
                          const std::vector<std::string>& outputFolders, bool formCopies);
  // The folders that the projects which build the unit compile it into (their option
  // UnitOutputDir), each ending with a separator.
  static std::vector<std::string> UnitOutputFolders(const std::string& newFile);
  void DeleteFileAsk(const std::string& fileName);
  void CorrectReferences(const std::string& oldFile, const std::string& newFile);
  void CorrectProject(ota::IOTAProject* project, const std::string& oldName, const std::string& newName,
                      std::set<std::string>& visited);
  // The old name in the first two uses clauses (a package's contains clause) and where the
  // code qualifies with it; whether the editor's text changed.
  bool ReplaceReference(ota::IOTASourceEditor* editor, const std::string& oldName, const std::string& newName,
                        pascal::TTextOf whose);
  // The references in the include files that the text of fileName names, and in theirs, each
  // one line in the message view; whether there was one. Each include file is read once.
  bool ReportIncludedReferences(const std::string& fileName, const std::string& text, const std::string& oldName);
  void ReportUndeleted(const std::string& fileName, int error);
  bool IsNewFile(const std::string& fileName) const;
  static void ClearReadOnly(const std::string& fileName);

  ota::IntfPtr<ota::IOTAModule> FModule;
  // The files the module was just saved as: an old name that reaches one of them (through
  // another spelling of the path, a link, or a file system that ignores case) is kept.
  std::vector<std::string> FNewFiles;
  std::vector<rtl::TFileId> FNewFileIds;
  std::vector<ota::IntfPtr<ota::IOTAModule>> FCorrectedModules;
  std::vector<std::string> FIncludeFilesRead;
};

// The Rename Unit command: the current module renamed. Raises the assertion failure of uMain
// when there is none.
void ExecuteRenameUnit();

} // namespace vantor::inline VANTOR_BUILD_NS
