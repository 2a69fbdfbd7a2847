/*
 * Runs the Configure command: the stored list loses its full stops for the dialog, and the
 * confirmed text is normalised before it is written back. Unreadable settings do not stop the
 * dialog, and a failed write ends in a message box.
 */
#include "shell/uConfigureCommand.h"

#include "shell/uFrmConfigure.h"
#include "rtl/TextCase.h"
#include "settings/uSettings.h"
#include "vcl/Dialogs.h"

namespace vantor::inline VANTOR_BUILD_NS {

std::string ExtensionsForEditing(const std::string& stored) {
  std::string text;
  for (char c : stored)
    if (c != '.') text += c;
  return text;
}

std::string ExtensionsForStoring(const std::string& edited) {
  std::string stored;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = edited.find(',', start);
    // For the last entry comma is npos; the count is then huge and substr stops at the end of the
    // text.
    std::string entry = rtl::Trim(edited.substr(start, comma - start));
    // An entry of full stops alone is erased whole, as npos removes everything.
    entry.erase(0, entry.find_first_not_of('.'));
    entry = rtl::Trim(entry);
    if (entry.find_first_not_of('.') != std::string::npos) stored += (stored.empty() ? "." : ",.") + entry;
    if (comma == std::string::npos) break;
    // After a trailing comma start equals the length, which substr accepts, giving an empty entry
    // that is dropped.
    start = comma + 1;
  }
  return stored.empty() ? kDefaultFindExtensions : stored;
}

void ExecuteConfigure() {
  // Settings that cannot be read at all open the dialog on the default; OK then tells why
  // the change was not saved.
  std::string stored = kDefaultFindExtensions;
  try {
    stored = ReadFindExtensions();
  } catch (const ESettingsUnreadable&) {
  }
  std::string text = ExtensionsForEditing(stored);
  if (!TFrmConfigure::EditExtensions(text)) return;
  try {
    WriteFindExtensions(ExtensionsForStoring(text));
  } catch (const rtl::ERegistryException& e) {
    vcl::MessageBox("The file extensions were not saved: " + e.Message(), kConfigureTitle,
                    vcl::MB_OK | vcl::MB_ICONERROR);
  }
}

} // namespace vantor::inline VANTOR_BUILD_NS
