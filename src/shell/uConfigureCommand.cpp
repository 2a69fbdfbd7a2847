#include "shell/uConfigureCommand.h"

#include "shell/uFrmConfigure.h"
#include "shell/uSettings.h"
#include "vcl/Dialogs.h"

namespace vantor::inline VANTOR_BUILD_NS {

std::string ExtensionsForEditing(const std::string& stored) {
  std::string text;
  for (char c : stored)
    if (c != '.') text += c;
  return text;
}

std::string ExtensionsForStoring(const std::string& edited) {
  std::string text = ".";
  for (char c : edited) text += c == ',' ? std::string(",.") : std::string(1, c);
  return text;
}

void ExecuteConfigure() {
  std::string text = ExtensionsForEditing(ReadFindExtensions());
  if (!TFrmConfigure::EditExtensions(text)) return;
  std::string error;
  if (!WriteFindExtensions(ExtensionsForStoring(text), error))
    vcl::MessageBox("The file extensions were not saved: " + error, kConfigureTitle, vcl::MB_OK | vcl::MB_ICONERROR);
}

} // namespace vantor::inline VANTOR_BUILD_NS
