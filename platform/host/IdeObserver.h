#pragma once

#include <string>

namespace host {

class TEditBuffer;
struct ToolMessage;

// What a front end learns of the IDE as it changes, whoever changed it: the user through the
// front end's own windows, or an add-in through the services. The IDE has at most one
// observer (Ide::SetObserver); without one it runs headless, as before. An observer is told
// once the change is complete; it must not throw, and it may call back into the IDE.
class IdeObserver {
public:
  // A source buffer came to the front: opened and shown, or shown again.
  virtual void EditorShown(TEditBuffer& buffer) = 0;
  // A module left the IDE; source is its source buffer, null for a module without one.
  virtual void ModuleClosed(TEditBuffer* source, const std::string& fileName) = 0;
  // A module's file was saved under a new name.
  virtual void ModuleFileRenamed(const std::string& oldFileName, const std::string& newFileName) = 0;
  virtual void MessageAdded(const ToolMessage& message) = 0;
  // The project group, its projects or their modules changed.
  virtual void ProjectsChanged() = 0;

protected:
  ~IdeObserver() = default;
};

} // namespace host
