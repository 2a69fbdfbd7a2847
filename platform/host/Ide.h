#pragma once

#include "host/EditPositions.h"
#include "host/ProjectOptions.h"
#include "ota/ToolsAPI.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rtl {
class TObject;
}
namespace vcl {
class TActionList;
class TApplication;
class TBasicAction;
class TImageList;
class TMainMenu;
class TMenuItem;
} // namespace vcl

namespace host {

class AddinLibrary;
class HostModule;
class TEditBuffer;
class TIdeServices;
class TProjectGroupModule;
class TProjectModule;
class TToolServices;

struct MenuItemDef {
  std::string Name;
  std::string Caption;
};

// What the IDE offers. A service left out is one that BorlandIDEServices does not answer.
struct IdeOptions {
  bool EnvironmentServices = true; // IOTAServices
  bool ModuleServices = true;
  bool EditorServices = true;
  bool ActionServices = true;
  bool MessageServices = true;
  bool WizardServices = true;
  bool KeyboardServices = true;
  bool NTAServices = true;
  bool ToolServices = true; // the version-6 ToolServices global
  // The File menu, the main menu's first top-level item, top to bottom.
  std::vector<MenuItemDef> FileMenuItems = {
      {"FileNewItem", "&New"},           {"FileOpenItem", "&Open..."},   {"FileClosedFilesItem", "&Reopen"},
      {"FileSaveItem", "&Save"},         {"FileSaveAsItem", "Save &As..."}, {"FileCloseItem", "&Close"},
      {"FileExitItem", "E&xit"}};
  int32_t RightMargin = 80;
};

struct ToolMessage {
  std::string FileName;
  std::string Text;
  std::string Prefix;
  int32_t Line;
  int32_t Column;
};

// One AddKeyBinding call, as the binding made it while the IDE built its key maps.
struct KeyBindingRecord {
  std::vector<ota::TShortCut> Keys;
  ota::TKeyBindingProc Handler;
  void* Context;
  uint32_t Flags;
  std::string Keyboard;
  std::string MenuItemName;
  int32_t BindingIndex; // the keyboard binding that made it
};

// The headless IDE: open modules and their edit buffers, the services of the Open Tools
// API over them, the main menu, action list and image list, the message view, wizards,
// key bindings and loaded add-ins. While it lives, ota::BorlandIDEServices (and, when
// offered, ota::ToolServices) point at it.
//
// Commands (actions, menu items, wizards, keys) run through RunCommand: what they throw
// is reported as the IDE reports errors and never leaves the host.
class Ide {
public:
  explicit Ide(IdeOptions options = {});
  ~Ide();
  Ide(const Ide&) = delete;
  Ide& operator=(const Ide&) = delete;

  ota::IBorlandIDEServices* Services() const;
  const IdeOptions& Options() const { return FOptions; }

  // Opens a unit, a project (.dpr, .dpk; in a project group of its own) or a project group
  // (.bpg), or finds it open already. A unit is brought to the front. rtl::Exception when
  // a file cannot be read.
  ota::IntfPtr<ota::IOTAModule> OpenFile(const std::string& fileName, bool show = true);
  // A project in a new project group, or added to the open one as its active project.
  ota::IntfPtr<ota::IOTAProject> OpenProject(const std::string& fileName, bool newGroup);
  ota::IntfPtr<ota::IOTAModule> FindModule(const std::string& fileName) const;
  int32_t ModuleCount() const { return static_cast<int32_t>(FModules.size()); }
  ota::IntfPtr<ota::IOTAModule> Module(int32_t index) const;

  ota::IntfPtr<ota::IOTAModule> CurrentModule() const;
  void SetCurrentModule(ota::IntfPtr<ota::IOTAModule> module);
  ota::IntfPtr<ota::IOTAEditBuffer> TopBuffer() const;
  void SetTopBuffer(ota::IntfPtr<ota::IOTAEditBuffer> buffer);
  // Makes the editor's module current and, for a source editor, the editor the top buffer.
  void ShowEditor(ota::IOTAEditor* editor);

  // The source buffer of an open module, by file name; rtl::Exception when none is open.
  TEditBuffer& Buffer(const std::string& fileName) const;
  // Saves every modified buffer whose text differs from its file; the names written.
  std::vector<std::string> SaveAll();
  // Answers the save-as question: the new file name for the module's file, or nothing when
  // the user cancels. Without an answerer, every question is cancelled.
  using SaveAsPrompt = std::function<std::optional<std::string>(const std::string& fileName)>;
  void SetSaveAsPrompt(SaveAsPrompt prompt) { FSaveAsPrompt = std::move(prompt); }
  std::optional<std::string> AskSaveAs(const std::string& fileName) const;

  void SetEnvironmentOption(const std::string& name, const std::string& value);
  std::string EnvironmentOption(const std::string& name) const;

  void AddToolMessage(ToolMessage message) { FMessages.push_back(std::move(message)); }
  const std::vector<ToolMessage>& Messages() const { return FMessages; }

  vcl::TActionList& ActionList() const { return *FActionList; }
  vcl::TImageList& ImageList() const { return *FImageList; }
  vcl::TMainMenu& MainMenu() const { return *FMainMenu; }
  // The menu item of that component name anywhere in the main menu, case ignored; or null.
  vcl::TMenuItem* FindMenuItem(const std::string& name) const;

  // Runs a command; what it throws is reported (rtl::EAbort silently). False when it failed.
  bool RunCommand(const std::function<void()>& command);
  bool Execute(vcl::TBasicAction& action);
  bool Click(vcl::TMenuItem& item);
  // The idle refresh: every action's update handler.
  void UpdateActions();
  const std::vector<std::string>& Errors() const { return FErrors; }
  void ClearErrors() { FErrors.clear(); }
  void SetOnError(std::function<void(const std::string&)> handler) { FOnError = std::move(handler); }

  int32_t AddWizard(ota::IOTAWizard* wizard);
  void RemoveWizard(int32_t index);
  // The wizards registered and not removed, in order.
  std::vector<ota::IntfPtr<ota::IOTAWizard>> Wizards() const;

  int32_t AddKeyboardBinding(ota::IOTAKeyboardBinding* binding);
  void RemoveKeyboardBinding(int32_t index);
  // Asks every keyboard binding to bind its keys afresh.
  void BuildKeyMaps();
  const std::vector<KeyBindingRecord>& KeyBindings() const { return FKeyBindings; }
  // Runs what the key is bound to: the binding's handler, or the menu item it names. The
  // bindings made last come first; false when no binding handled the key.
  bool PressKey(ota::TShortCut key);

  // What ToolServices gives as the current file; without a value, the top buffer's file.
  void SetCurrentFileName(std::optional<std::string> fileName) { FCurrentFileName = std::move(fileName); }
  std::string CurrentFileName() const;

  // Loads the library and calls its entry point; rtl::Exception naming the library when
  // it cannot be loaded or does not start, and the library is unloaded again.
  AddinLibrary& LoadAddin(const std::string& fileName);
  // Calls the add-in's terminate procedure, drops what the IDE holds of its code, unloads it.
  void UnloadAddin(AddinLibrary& library);
  int AddinCount() const { return static_cast<int>(FAddins.size()); }

private:
  struct OpenModule {
    ota::IntfPtr<ota::IOTAModule> Intf;
    HostModule* Host;
  };
  void BuildMainMenu();
  HostModule* FindHostModule(const std::string& fileName) const;
  void AddModule(ota::IntfPtr<ota::IOTAModule> intf, HostModule* host);
  void RemoveModule(HostModule* module);
  ota::IntfPtr<TProjectModule> ReadProject(const std::string& fileName);
  ota::IntfPtr<ota::IOTAModule> OpenProjectGroup(const std::string& fileName);
  TProjectGroupModule* ProjectGroup() const;
  void CloseProjectGroup();
  void Bind(int32_t index);
  void ReportError(const std::string& message);
  void ForgetCodeOf(const AddinLibrary& library);

  IdeOptions FOptions;
  ota::IntfPtr<TIdeServices> FServices;
  ota::IntfPtr<TToolServices> FToolServices;
  std::vector<OpenModule> FModules;
  ota::IntfPtr<ota::IOTAModule> FCurrentModule;
  ota::IntfPtr<ota::IOTAEditBuffer> FTopBuffer;
  SaveAsPrompt FSaveAsPrompt;
  ProjectOptions FEnvironment; // a map of option values, names without case
  std::vector<ToolMessage> FMessages;
  std::unique_ptr<vcl::TApplication> FApplication; // owns the main form, which owns the actions
  std::unique_ptr<vcl::TActionList> FActionList;
  std::unique_ptr<vcl::TImageList> FImageList;
  std::unique_ptr<vcl::TMainMenu> FMainMenu;
  std::vector<std::string> FErrors;
  std::function<void(const std::string&)> FOnError;
  std::vector<ota::IntfPtr<ota::IOTAWizard>> FWizards;                  // removed: empty
  std::vector<ota::IntfPtr<ota::IOTAKeyboardBinding>> FKeyboardBindings; // removed: empty
  std::vector<KeyBindingRecord> FKeyBindings;
  std::optional<std::string> FCurrentFileName;
  std::vector<std::unique_ptr<AddinLibrary>> FAddins;
};

} // namespace host
