#pragma once

#include "VantorBuild.h"
#include "ota/ToolsAPI.h"
#include "pascal/UnitReferences.h"
#include "rtl/FileSearch.h"
#include "rtl/FileText.h"
#include "rtl/Object.h"

#include <set>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

// Renames the unit of a module: the IDE saves it under the name the user gives, the old name
// is corrected in the uses clauses of the active project's files, each correction one undo
// step and one line in the message view, the corrected files and the open projects are
// saved, and only then the files under the old name and the old compiled unit go.
class TRenameUnitHelper : public rtl::TObject {
public:
  explicit TRenameUnitHelper(ota::IntfPtr<ota::IOTAModule> module);
  ~TRenameUnitHelper() override;

  // Raises rtl::Exception before anything is saved when the module's file holds no unit
  // heading for the IDE to rename; rtl::EAbort when the user cancels the read-only question,
  // and what the IDE raises while it saves or while the project source is corrected; then no
  // old file is deleted unless the read-only question was cancelled. rtl::EFileWriteError,
  // before any deletion, when an old file changed on disk while the rename ran, or a new one is gone. An old file
  // that stays although it was to go is one line in the message view.
  void RenameUnit();

  // The unit a file name stands for: without folder and extension.
  static std::string UnitNameOf(const std::string& fileName);
  // Whether a unit can take the name (UnitNameOf a file): a unit name of the build's dialect,
  // as the IDE renames a unit's heading after it. Under any other file name the unit keeps
  // its heading, which then no longer matches its file.
  static bool CanNameUnit(const std::string& name);

private:
  void CheckHeadingInFile(const std::string& fileName);
  void SaveCorrections();
  void CheckOldFilesUnchanged(const std::vector<std::string>& oldNames, const std::vector<rtl::TFileStamp>& stamps,
                              const std::string& newFile);
  void CheckNewFilesThere() const;
  void DeleteOldFiles(const std::vector<std::string>& oldNames);
  void DeleteOldCompiledUnit(const std::string& oldFile);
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
  static bool IsFileReadOnly(const std::string& fileName);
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
