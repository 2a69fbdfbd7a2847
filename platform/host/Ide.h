#pragma once

#include "host/AddinLoader.h"
#include "host/CommandRunner.h"
#include "host/EditPositions.h"
#include "host/EnvironmentOptions.h"
#include "host/HostGlobals.h"
#include "host/IdeObserver.h"
#include "host/KeyMaps.h"
#include "host/OpenModules.h"
#include "host/ProjectOptions.h"
#include "host/WizardList.h"
#include "ota/ToolsAPI.h"
#include "pascal/PascalDialect.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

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
class TEditBuffer;
class TIdeServices;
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
  // The buffers' right margin; without a value, the user's stored RightMargin, else 80.
  std::optional<int32_t> RightMargin;
};

struct ToolMessage {
  std::string FileName;
  std::string Text;
  std::string Prefix;
  int32_t Line;
  int32_t Column;
};

// The headless IDE: the open modules, the services of the Open Tools API over them, the
// main menu, action list and image list, the message view, wizards, key maps and loaded
// add-ins. Each job has a class of its own (OpenModules, CommandRunner, KeyMaps,
// AddinLoader); the IDE owns them and offers their operations. While it lives,
// ota::BorlandIDEServices, ota::ToolServices (when offered) and vcl::Application point at
// it, so a process runs one at a time: making a second raises rtl::Exception.
//
// Commands (actions, menu items, wizards, keys) run through the command runner: what they
// throw is reported as the IDE reports errors and never leaves the host.
//
// The environment options start as the user stored them (EnvironmentOptions); an
// unreadable store leaves the defaults, for the paths those of the installed compiler,
// looked for when first read. SetEnvironmentOption changes them for this IDE only:
// storing is EnvironmentOptions::Store.
//
// The IDE reads Pascal in the dialect it is made with, that of the add-ins it serves: a
// unit saved as Alpha.Beta.pas is named Alpha.Beta in its heading only where a dot joins
// the parts of a unit name.
class Ide {
public:
  explicit Ide(pascal::TDialect dialect, IdeOptions options = {});
  ~Ide();
  Ide(const Ide&) = delete;
  Ide& operator=(const Ide&) = delete;

  ota::IBorlandIDEServices* Services() const;
  const IdeOptions& Options() const { return FOptions; }
  pascal::TDialect Dialect() const { return FDialect; }

  OpenModules& Modules() { return FModules; }
  CommandRunner& Commands() { return FCommands; }
  KeyMaps& Keys() { return FKeys; }
  AddinLoader& Addins() { return FAddins; }

  ota::IntfPtr<ota::IOTAModule> OpenFile(const std::string& fileName, bool show = true) {
    return FModules.OpenFile(fileName, show);
  }
  ota::IntfPtr<ota::IOTAProject> OpenProject(const std::string& fileName, bool newGroup) {
    return FModules.OpenProject(fileName, newGroup);
  }
  ota::IntfPtr<ota::IOTAModule> FindModule(const std::string& fileName) const { return FModules.FindModule(fileName); }
  int32_t ModuleCount() const { return FModules.Count(); }
  ota::IntfPtr<ota::IOTAModule> Module(int32_t index) const { return FModules.Module(index); }

  ota::IntfPtr<ota::IOTAModule> CurrentModule() const { return FModules.CurrentModule(); }
  void SetCurrentModule(ota::IntfPtr<ota::IOTAModule> module) { FModules.SetCurrentModule(std::move(module)); }
  ota::IntfPtr<ota::IOTAEditBuffer> TopBuffer() const { return FModules.TopBuffer(); }
  void SetTopBuffer(ota::IntfPtr<ota::IOTAEditBuffer> buffer) { FModules.SetTopBuffer(std::move(buffer)); }
  void ShowEditor(ota::IOTAEditor* editor) { FModules.ShowEditor(editor); }
  TEditBuffer& Buffer(const std::string& fileName) const { return FModules.Buffer(fileName); }
  std::vector<std::string> SaveAll() { return FModules.SaveAll(); }

  // Answers the save-as question: the new file name for the module's file, or nothing when
  // the user cancels. Without an answerer, every question is cancelled.
  using SaveAsPrompt = std::function<std::optional<std::string>(const std::string& fileName)>;
  void SetSaveAsPrompt(SaveAsPrompt prompt) { FSaveAsPrompt = std::move(prompt); }
  std::optional<std::string> AskSaveAs(const std::string& fileName) const;

  void SetEnvironmentOption(const std::string& name, const std::string& value);
  std::string EnvironmentOption(const std::string& name) const;

  void AddToolMessage(ToolMessage message);
  const std::vector<ToolMessage>& Messages() const { return FMessages; }

  // The front end that is told of the IDE's changes (IdeObserver.h); nullptr for none. The
  // observer must outlive the IDE or be taken away first.
  void SetObserver(IdeObserver* observer) { FObserver = observer; }
  IdeObserver* Observer() const { return FObserver; }

  vcl::TActionList& ActionList() const { return *FActionList; }
  vcl::TImageList& ImageList() const { return *FImageList; }
  vcl::TMainMenu& MainMenu() const { return *FMainMenu; }
  // The menu item of that component name anywhere in the main menu, case ignored; or null.
  vcl::TMenuItem* FindMenuItem(const std::string& name) const;

  bool RunCommand(const std::function<void()>& command) { return FCommands.RunCommand(command); }
  bool Execute(vcl::TBasicAction& action) { return FCommands.Execute(action); }
  bool Click(vcl::TMenuItem& item) { return FCommands.Click(item); }
  // The idle refresh: every action's update handler.
  void UpdateActions();
  const std::vector<std::string>& Errors() const { return FCommands.Errors(); }
  void ClearErrors() { FCommands.ClearErrors(); }
  void SetOnError(CommandRunner::ErrorHandler handler) { FCommands.SetOnError(std::move(handler)); }

  int32_t AddWizard(ota::IOTAWizard* wizard) { return FWizards.Add(wizard); }
  void RemoveWizard(int32_t index) { FWizards.Remove(index); }
  std::vector<ota::IntfPtr<ota::IOTAWizard>> Wizards() const { return FWizards.Live(); }

  int32_t AddKeyboardBinding(ota::IOTAKeyboardBinding* binding) { return FKeys.AddKeyboardBinding(binding); }
  void RemoveKeyboardBinding(int32_t index) { FKeys.RemoveKeyboardBinding(index); }
  void BuildKeyMaps() { FKeys.BuildKeyMaps(); }
  const std::vector<KeyBindingRecord>& KeyBindings() const { return FKeys.KeyBindings(); }
  bool PressKey(ota::TShortCut key) { return FKeys.PressKey(key); }

  // What ToolServices gives as the current file; without a value, the top buffer's file.
  void SetCurrentFileName(std::optional<std::string> fileName) { FCurrentFileName = std::move(fileName); }
  std::string CurrentFileName() const;

  AddinLibrary& LoadAddin(const std::string& fileName) { return FAddins.Load(fileName); }
  // Calls the add-in's terminate procedure, sweeps what it left of its code, unloads it.
  void UnloadAddin(AddinLibrary& library) { FAddins.Unload(library); }
  int AddinCount() const { return FAddins.Count(); }
  const std::vector<AddinLeftover>& AddinLeftovers() const { return FAddins.Leftovers(); }

private:
  void BuildMainMenu();

  HostGlobals FGlobals; // first: claims the process's one host before anything is made
  EnvironmentOptions FStoredEnvironment; // before FOptions, whose margin it may give
  IdeOptions FOptions;
  pascal::TDialect FDialect;
  std::unique_ptr<vcl::TApplication> FApplication; // owns the main form, which owns the actions
  std::unique_ptr<vcl::TActionList> FActionList;
  std::unique_ptr<vcl::TImageList> FImageList;
  std::unique_ptr<vcl::TMainMenu> FMainMenu;
  ota::IntfPtr<TIdeServices> FServices;
  ota::IntfPtr<TToolServices> FToolServices;
  CommandRunner FCommands;
  WizardList FWizards;
  KeyMaps FKeys;
  OpenModules FModules;
  AddinLoader FAddins;
  SaveAsPrompt FSaveAsPrompt;
  ProjectOptions FEnvironment; // a map of option values, names without case
  std::set<std::string> FEnvironmentSet; // the names of the values SetEnvironmentOption gave, lower case
  std::vector<ToolMessage> FMessages;
  std::optional<std::string> FCurrentFileName;
  IdeObserver* FObserver = nullptr;
};

} // namespace host
