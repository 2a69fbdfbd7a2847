// The add-in library's one export. Loading the library runs nothing of the add-in's own:
// everything starts when the IDE calls this.
#include "ota/WizardEntry.h"
#include "shell/uMain.h"

static_assert(std::is_same_v<decltype(&vantor::InitWizard),
                             bool (*)(ota::IBorlandIDEServices*, ota::TWizardTerminateProc*)>);

extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(ota::IBorlandIDEServices* services,
                                                                     ota::TWizardRegisterProc,
                                                                     ota::TWizardTerminateProc* terminate) {
  return vantor::InitWizard(services, terminate);
}
