#pragma once

#include "ota/ToolsAPI.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class AddinLibrary;
class CommandRunner;
class WizardList;

// Something an add-in left in the IDE that ran its code when the library went.
struct AddinLeftover {
  std::string Library; // its file name
  std::string What;    // for example: the execute handler of the action "FindUnit"
  friend bool operator==(const AddinLeftover&, const AddinLeftover&) = default;
};

// Loads add-in libraries as the IDE does (the library, then its entry point) and unloads
// them (the terminate procedure, then the library). A well-behaved add-in takes away what
// it registered before it goes; whatever still runs its code then, the loader's sweep
// names and disarms, and the loader keeps the list, so that a missing clean-up shows.
class AddinLoader {
public:
  // Names and takes away what the IDE still holds of the library's code.
  using Sweep = std::function<std::vector<std::string>(const AddinLibrary& library)>;
  AddinLoader(ota::IBorlandIDEServices* services, WizardList& wizards, CommandRunner& commands, Sweep sweep);
  ~AddinLoader();
  AddinLoader(const AddinLoader&) = delete;
  AddinLoader& operator=(const AddinLoader&) = delete;

  // Loads the library and calls its entry point; rtl::Exception naming the library when
  // it cannot be loaded or does not start, and the library is unloaded again.
  AddinLibrary& Load(const std::string& fileName);
  // rtl::Exception for a library this loader did not load.
  void Unload(AddinLibrary& library);
  // The last loaded first.
  void UnloadAll();
  int Count() const { return static_cast<int>(FAddins.size()); }
  // What the add-ins unloaded so far (or that failed to start) left behind.
  const std::vector<AddinLeftover>& Leftovers() const { return FLeftovers; }

private:
  void Release(std::unique_ptr<AddinLibrary> library);

  ota::IBorlandIDEServices* FServices;
  WizardList& FWizards;
  CommandRunner& FCommands;
  Sweep FSweep;
  std::vector<std::unique_ptr<AddinLibrary>> FAddins;
  std::vector<AddinLeftover> FLeftovers;
};

} // namespace host
