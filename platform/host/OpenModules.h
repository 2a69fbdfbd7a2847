#pragma once

#include "host/ProjectFile.h"
#include "ota/ToolsAPI.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The prefix of the message view's lines that tell what a project's reader left out.
inline constexpr const char* kProjectNoticePrefix = "Project";

class HostModule;
class Ide;
class IdeObserver;
class TEditBuffer;
class TProjectGroupModule;
class TProjectModule;

// The modules open in the IDE: units, projects and the one project group, which module is
// current and which source buffer is in front. The modules it makes belong to ide.
class OpenModules {
public:
  OpenModules(Ide* ide, int32_t rightMargin);
  ~OpenModules();
  OpenModules(const OpenModules&) = delete;
  OpenModules& operator=(const OpenModules&) = delete;

  // Opens a unit, a project (.dpr, .dpk, .lpi, .lpk; in a project group of its own) or a
  // project group (.bpg, .lpg), or finds it open already; a Lazarus project's source (.lpr)
  // is found as its project. A unit is brought to the front. rtl::Exception when a file
  // cannot be read. What a project's reader tells of it goes to the message view, with the
  // prefix kProjectNoticePrefix.
  ota::IntfPtr<ota::IOTAModule> OpenFile(const std::string& fileName, bool show);
  // A project in a new project group, or added to the open one as its active project.
  ota::IntfPtr<ota::IOTAProject> OpenProject(const std::string& fileName, bool newGroup);
  ota::IntfPtr<ota::IOTAModule> FindModule(const std::string& fileName) const;
  int32_t Count() const { return static_cast<int32_t>(FModules.size()); }
  // rtl::Exception for an index out of bounds.
  ota::IntfPtr<ota::IOTAModule> Module(int32_t index) const;

  ota::IntfPtr<ota::IOTAModule> CurrentModule() const { return FCurrentModule; }
  void SetCurrentModule(ota::IntfPtr<ota::IOTAModule> module) { FCurrentModule = std::move(module); }
  ota::IntfPtr<ota::IOTAEditBuffer> TopBuffer() const { return FTopBuffer; }
  void SetTopBuffer(ota::IntfPtr<ota::IOTAEditBuffer> buffer);
  // Makes the editor's module current and, for a source editor, the editor the top buffer.
  void ShowEditor(ota::IOTAEditor* editor);

  // The source buffer of an open module, by file name; rtl::Exception when none is open.
  TEditBuffer& Buffer(const std::string& fileName) const;
  // Tells every open project that a module's file was saved under a new name.
  void RenameModuleFile(const std::string& oldFileName, const std::string& newFileName);
  // The buffers of the open modules, in the order they were opened: each module's own file
  // where it is not its source (a Lazarus project's), then its source.
  std::vector<TEditBuffer*> SourceBuffers() const;
  // Saves every modified buffer whose text differs from its file; the names written. A
  // buffer that cannot be written does not keep the others from being saved: once each was
  // tried, rtl::EFileWriteError tells every failure.
  std::vector<std::string> SaveAll();
  // Closes the unit of that file; false when no unit of it is open (a project or a project
  // group closes with its group). What add-ins still hold of it stays usable.
  bool CloseUnit(const std::string& fileName);
  // Closes every module; what add-ins still hold of them stays usable without the IDE.
  void CloseAll();
  // The right margin of every open buffer and of those opened from now on.
  void SetRightMargin(int32_t rightMargin);

private:
  struct OpenModule {
    ota::IntfPtr<ota::IOTAModule> Intf;
    HostModule* Host;
  };
  HostModule* FindHostModule(const std::string& fileName) const;
  void Add(ota::IntfPtr<ota::IOTAModule> intf, HostModule* host);
  void Remove(HostModule* module);
  ota::IntfPtr<TEditBuffer> ReadBuffer(const std::string& fileName);
  ota::IntfPtr<TProjectModule> ReadProject(const std::string& fileName);
  void TellNotices(const std::vector<ProjectNotice>& notices);
  ota::IntfPtr<ota::IOTAModule> OpenProjectGroup(const std::string& fileName);
  TProjectGroupModule* ProjectGroup() const;
  void CloseProjectGroup();
  IdeObserver* Observer() const;

  Ide* FIde;
  int32_t FRightMargin;
  std::vector<OpenModule> FModules;
  ota::IntfPtr<ota::IOTAModule> FCurrentModule;
  ota::IntfPtr<ota::IOTAEditBuffer> FTopBuffer;
};

} // namespace host
