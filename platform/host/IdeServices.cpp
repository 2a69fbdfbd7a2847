/*
 * Serves the Open Tools API to add-ins by passing calls on to the IDE. A query for an interface is
 * first checked against the configured options; calls then reach the IDE through a pointer that
 * does not own it. The IDE's destructor clears that pointer, and since the service objects are
 * reference counted and can outlive the IDE, each checks it before use and raises once it is null.
 */
#include "host/IdeServices.h"

#include "host/Ide.h"
#include "host/Modules.h"
#include "rtl/Exceptions.h"
#include "vcl/ActionList.h"
#include "vcl/Bitmap.h"
#include "vcl/ImageList.h"
#include "vcl/MainMenu.h"

namespace host {
namespace {

// A service is known by two identifiers, and switching it off has to cover both.
template <class I>
bool Names(const ota::TGUID& iid) {
  return iid == I::IID90 || iid == I::IID60;
}

} // namespace

// The class implements every service, so one that is not offered must be stopped here. With
// KeyboardServices false, both identifiers of IOTAKeyboardServices give null, while a query for
// another offered service goes on to the base class.
void* TIdeServices::FindInterface(const ota::TGUID& iid) {
  const IdeOptions& offered = TheIde().Options();
  if ((Names<ota::IOTAServices>(iid) && !offered.EnvironmentServices) ||
      (Names<ota::IOTAModuleServices>(iid) && !offered.ModuleServices) ||
      (Names<ota::IOTAEditorServices>(iid) && !offered.EditorServices) ||
      (Names<ota::IOTAActionServices>(iid) && !offered.ActionServices) ||
      (Names<ota::IOTAMessageServices>(iid) && !offered.MessageServices) ||
      (Names<ota::IOTAWizardServices>(iid) && !offered.WizardServices) ||
      (Names<ota::IOTAKeyboardServices>(iid) && !offered.KeyboardServices) ||
      (Names<ota::INTAServices>(iid) && !offered.NTAServices))
    return nullptr;
  return TInterfacedObject::FindInterface(iid);
}

Ide& TIdeServices::TheIde() const {
  if (FIde == nullptr) throw rtl::Exception("The IDE has shut down");
  return *FIde;
}

ota::IntfPtr<ota::IOTAOptions> TIdeServices::GetEnvironmentOptions() {
  // Called only for its check, so that a caller learns here that the IDE has gone, not at the
  // first option read.
  TheIde();
  // The function holds a counted reference to this object, not to the IDE, and checks for the IDE
  // again each time it runs.
  return ota::IntfPtr<ota::IOTAOptions>(new TOptionsObject(
      [self = ota::IntfPtr<TIdeServices>(this)](const std::string& name) { return self->TheIde().EnvironmentOption(name); }));
}

ota::IntfPtr<ota::IOTAModule> TIdeServices::CurrentModule() { return TheIde().CurrentModule(); }

ota::IntfPtr<ota::IOTAModule> TIdeServices::FindModule(const std::string& fileName) {
  return TheIde().FindModule(fileName);
}

int32_t TIdeServices::GetModuleCount() { return TheIde().ModuleCount(); }

ota::IntfPtr<ota::IOTAModule> TIdeServices::GetModule(int32_t index) { return TheIde().Module(index); }

ota::IntfPtr<ota::IOTAEditBuffer> TIdeServices::GetTopBuffer() { return TheIde().TopBuffer(); }

// The IDE tells the user itself when a file cannot be opened, as it reports errors; the
// caller learns only that.
bool TIdeServices::OpenFile(const std::string& fileName) {
  // Outside the try: with the IDE gone there is no command runner to report to, so that exception
  // goes to the caller.
  Ide& ide = TheIde();
  try {
    return static_cast<bool>(ide.OpenFile(fileName));
  } catch (const rtl::Exception& e) {
    ide.Commands().ReportError(e.Message());
    return false;
  }
}

bool TIdeServices::OpenProject(const std::string& fileName, bool newGroup) {
  Ide& ide = TheIde();
  try {
    return static_cast<bool>(ide.OpenProject(fileName, newGroup));
  } catch (const rtl::Exception& e) {
    ide.Commands().ReportError(e.Message());
    return false;
  }
}

void TIdeServices::AddToolMessage(const std::string& fileName, const std::string& messageText,
                                  const std::string& prefixText, int32_t line, int32_t column) {
  // The braces fill ToolMessage by position; swapping two of its strings there would compile and
  // mix up the texts.
  TheIde().AddToolMessage({fileName, messageText, prefixText, line, column});
}

int32_t TIdeServices::AddWizard(ota::IOTAWizard* wizard) { return TheIde().AddWizard(wizard); }

void TIdeServices::RemoveWizard(int32_t index) { TheIde().RemoveWizard(index); }

// Unlike opening a file, this catches nothing: the exception for a null binding, or one thrown
// while it binds, reaches the caller.
int32_t TIdeServices::AddKeyboardBinding(ota::IOTAKeyboardBinding* binding) {
  return TheIde().AddKeyboardBinding(binding);
}

void TIdeServices::RemoveKeyboardBinding(int32_t index) { TheIde().RemoveKeyboardBinding(index); }

// The IDE keeps ownership of the list; the pointer must not be deleted or used after the IDE has
// gone.
vcl::TCustomActionList* TIdeServices::GetActionList() { return &TheIde().ActionList(); }

vcl::TCustomImageList* TIdeServices::GetImageList() { return &TheIde().ImageList(); }

vcl::TMainMenu* TIdeServices::GetMainMenu() { return &TheIde().MainMenu(); }

// The identifier is ignored.
int32_t TIdeServices::AddMasked(vcl::TBitmap* bitmap, vcl::TColor maskColor, const std::string&) {
  if (bitmap == nullptr) throw rtl::Exception("AddMasked needs a bitmap");
  return TheIde().ImageList().AddMasked(*bitmap, maskColor);
}

std::string TToolServices::GetCurrentFile() {
  if (FIde == nullptr) throw rtl::Exception("The IDE has shut down");
  return FIde->CurrentFileName();
}

} // namespace host
