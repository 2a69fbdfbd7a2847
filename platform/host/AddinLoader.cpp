#include "host/AddinLoader.h"

#include "host/AddinLibrary.h"
#include "host/CommandRunner.h"
#include "host/WizardList.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

// The registration procedure handed to an entry point: it has no context argument, so it
// reaches the wizards of the IDE that is loading an add-in at the moment.
WizardList* LoadingWizards = nullptr;

bool RegisterWizard(ota::IOTAWizard* wizard) {
  if (LoadingWizards == nullptr || wizard == nullptr) return false;
  LoadingWizards->Add(wizard);
  return true;
}

} // namespace

AddinLoader::AddinLoader(ota::IBorlandIDEServices* services, WizardList& wizards, CommandRunner& commands, Sweep sweep)
    : FServices(services), FWizards(wizards), FCommands(commands), FSweep(std::move(sweep)) {}

AddinLoader::~AddinLoader() { UnloadAll(); }

AddinLibrary& AddinLoader::Load(const std::string& fileName) {
  auto library = std::make_unique<AddinLibrary>(fileName);
  // The loader maps a library once, whatever name it is reached by: a second start would
  // fail, and the sweep after it would take the first copy's code for its own.
  const void* entry = reinterpret_cast<const void*>(library->EntryPoint());
  for (const auto& loaded : FAddins)
    if (loaded->Contains(entry))
      throw rtl::Exception("The add-in \"" + fileName + "\" is loaded already (as \"" + loaded->FileName() + "\")");
  std::string failure;
  bool started = false;
  WizardList* const outer = std::exchange(LoadingWizards, &FWizards);
  // The exception object may be of a class the add-in defines: only its message is kept,
  // and the handler ends before the library goes.
  try {
    started = library->EntryPoint()(FServices, RegisterWizard, &library->Terminate());
    if (!started) failure = "its entry point " + std::string(ota::kWizardEntryPoint) + " returned false";
  } catch (const rtl::EAbort&) {
    failure = "its entry point was aborted";
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an exception of unknown type left its entry point";
  }
  LoadingWizards = outer;
  if (!failure.empty()) {
    Release(std::move(library));
    throw rtl::Exception("The add-in \"" + fileName + "\" did not start: " + failure);
  }
  FAddins.push_back(std::move(library));
  return *FAddins.back();
}

void AddinLoader::Unload(AddinLibrary& library) {
  const auto found = std::find_if(FAddins.begin(), FAddins.end(), [&](const auto& own) { return own.get() == &library; });
  // Not one of ours: it may be gone already, so nothing of it is read.
  if (found == FAddins.end()) throw rtl::Exception("That add-in is not loaded (unloaded already?)");
  std::unique_ptr<AddinLibrary> owned = std::move(*found);
  FAddins.erase(found);
  if (ota::TWizardTerminateProc terminate = owned->Terminate()) FCommands.RunCommand(terminate);
  Release(std::move(owned));
}

void AddinLoader::UnloadAll() {
  while (!FAddins.empty()) Unload(*FAddins.back());
}

// The sweep runs while the library is still mapped: its address tests need it.
void AddinLoader::Release(std::unique_ptr<AddinLibrary> library) {
  for (std::string& what : FSweep(*library)) FLeftovers.push_back({library->FileName(), std::move(what)});
  library.reset();
}

} // namespace host
