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
  virtual std::string FileName() const = 0;
  // Null for a module without source, such as a project group the IDE made itself.
  virtual TEditBuffer* SourceBuffer() const = 0;
  // Whether the editor is one of the module's form files.
  virtual bool HasFormEditor(const ota::IOTAEditor* editor) const = 0;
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
  std::string FileName() const override { return FFiles.FileName(); }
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

class TProjectModule : public TModuleObject<ota::IOTAProject> {
public:
  TProjectModule(ModuleFiles files, Ide* ide, std::vector<std::string> moduleFileNames, ProjectOptions options);

  int32_t GetModuleCount() override { return static_cast<int32_t>(FModuleFileNames.size()); }
  ota::IntfPtr<ota::IOTAModuleInfo> GetModule(int32_t index) override;
  ota::IntfPtr<ota::IOTAOptions> GetProjectOptions() override;

  // After a module's file was saved under a new name: the module list names the new file,
  // and so does each `in 'file'` of the project's source that named the old one, edited in
  // the source buffer as one undo step (the unit's identifier before `in` stays). False
  // when the project does not hold the file.
  bool RenameModuleFile(const std::string& oldFileName, const std::string& newFileName);

  void DetachFromIde() override;

private:
  Ide* FIde;
  std::vector<std::string> FModuleFileNames;
  ProjectOptions FOptions;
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
