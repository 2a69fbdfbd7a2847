#pragma once

#include "host/EditBuffer.h"
#include "host/ProjectOptions.h"
#include "ota/NotifierObject.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

class Ide;

// What the host needs of every open module, whatever its kind.
class HostModule {
public:
  virtual ota::IOTAModule* AsModule() = 0;
  virtual const std::string& FileName() const = 0;
  // Null for a module without source, such as a project group the IDE made itself.
  virtual TEditBuffer* SourceBuffer() const = 0;
  // Whether the editor is one of the module's form files.
  virtual bool HasFormEditor(const ota::IOTAEditor* editor) const = 0;
  // The buffer of the module's own file where that is not its source: a Lazarus project
  // (.lpi, .lpk), whose XML names its units. Null for every other module.
  virtual TEditBuffer* ProjectFileBuffer() const { return nullptr; }
  virtual void DetachFromIde() = 0;

protected:
  ~HostModule() = default;
};

// The files of one module and how it saves them: its source and its form files (a unit kept
// for both IDEs has a .dfm and an .lfm).
class ModuleFiles {
public:
  ModuleFiles(Ide* ide, std::string fileName, ota::IntfPtr<TEditBuffer> source,
              std::vector<ota::IntfPtr<TFormEditor>> forms);

  const std::string& FileName() const { return FFileName; }
  TEditBuffer* Source() const { return FSource.Get(); }
  bool HasForm(const ota::IOTAEditor* editor) const;
  int32_t Count() const;
  ota::IntfPtr<ota::IOTAEditor> Editor(int32_t index) const;
  bool Save(bool changeName, bool forceSave);
  void DetachFromIde();

private:
  Ide* FIde;
  std::string FFileName;
  ota::IntfPtr<TEditBuffer> FSource;
  std::vector<ota::IntfPtr<TFormEditor>> FForms;
};

// The module operations, the same for units, projects and project groups.
template <class I>
class TModuleObject : public ota::TNotifierObject<I>, public HostModule {
public:
  explicit TModuleObject(ModuleFiles files) : FFiles(std::move(files)) {}

  std::string GetFileName() override { return FFiles.FileName(); }
  int32_t GetModuleFileCount() override { return FFiles.Count(); }
  ota::IntfPtr<ota::IOTAEditor> GetModuleFileEditor(int32_t index) override { return FFiles.Editor(index); }
  bool Save(bool changeName, bool forceSave) override { return FFiles.Save(changeName, forceSave); }

  ota::IOTAModule* AsModule() override { return this; }
  const std::string& FileName() const override { return FFiles.FileName(); }
  TEditBuffer* SourceBuffer() const override { return FFiles.Source(); }
  bool HasFormEditor(const ota::IOTAEditor* editor) const override { return FFiles.HasForm(editor); }
  void DetachFromIde() override { FFiles.DetachFromIde(); }

private:
  ModuleFiles FFiles;
};

using TUnitModule = TModuleObject<ota::IOTAModule>;

// Options read through a function of the host: a project's own, or the environment's.
class TOptionsObject : public ota::TInterfacedObject<ota::IOTAOptions> {
public:
  explicit TOptionsObject(std::function<std::string(const std::string&)> value) : FValue(std::move(value)) {}
  std::string GetOptionValue(const std::string& name) override { return FValue(name); }

private:
  std::function<std::string(const std::string&)> FValue;
};

// A project: its file, its source (the same file for a .dpr or .dpk; a Lazarus project's
// main unit, .lpr, beside the .lpi that is its file; none for a Lazarus package) and the
// modules it holds. A Lazarus project's own file is a buffer of its own, which the module
// saves with its source and which no one reads as Pascal.
class TProjectModule : public TModuleObject<ota::IOTAProject> {
public:
  TProjectModule(ModuleFiles files, Ide* ide, std::vector<std::string> moduleFileNames, ProjectOptions options,
                 ota::IntfPtr<TEditBuffer> projectFile = {});

  int32_t GetModuleCount() override { return static_cast<int32_t>(FModuleFileNames.size()); }
  ota::IntfPtr<ota::IOTAModuleInfo> GetModule(int32_t index) override;
  ota::IntfPtr<ota::IOTAOptions> GetProjectOptions() override;
  // The project's own file first, where it is not the source, then the source.
  bool Save(bool changeName, bool forceSave) override;
  TEditBuffer* ProjectFileBuffer() const override { return FProjectFile.Get(); }

  // After a module's file was saved under a new name: the module list names the new file,
  // and so does each `in 'file'` of the project's source that named the old one, edited in
  // the source buffer as one undo step (the unit's identifier before `in` stays); in a
  // Lazarus project's file the unit's entry takes the new Filename and UnitName values, in
  // one undo step of that buffer, the rest of its text as it was. False when the project
  // does not hold the file.
  bool RenameModuleFile(const std::string& oldFileName, const std::string& newFileName);

  void DetachFromIde() override;

private:
  void RenameUnitEntry(const std::string& oldFileName, const std::string& newFileName);

  Ide* FIde;
  std::vector<std::string> FModuleFileNames;
  ProjectOptions FOptions;
  ota::IntfPtr<TEditBuffer> FProjectFile;
};

class TProjectGroupModule : public TModuleObject<ota::IOTAProjectGroup> {
public:
  TProjectGroupModule(ModuleFiles files, std::vector<ota::IntfPtr<TProjectModule>> projects, int activeIndex);

  ota::IntfPtr<ota::IOTAProject> GetActiveProject() override;

  const std::vector<ota::IntfPtr<TProjectModule>>& Projects() const { return FProjects; }
  void AddProject(ota::IntfPtr<TProjectModule> project, bool makeActive);

private:
  std::vector<ota::IntfPtr<TProjectModule>> FProjects;
  int FActiveIndex;
};

} // namespace host
