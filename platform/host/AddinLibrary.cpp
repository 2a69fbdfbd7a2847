/*
 * Loads an add-in with dlopen, accepts it only when the library itself defines the entry point,
 * and keeps its load base. The address tests compare against that base, so they need the library
 * still mapped.
 */
#include "host/AddinLibrary.h"

#include "rtl/Exceptions.h"

#include <dlfcn.h>
#include <link.h>

namespace host {
namespace {

std::string LastDlError() {
  const char* error = ::dlerror();
  return error != nullptr ? error : "unknown error";
}

} // namespace

AddinLibrary::AddinLibrary(const std::string& fileName) : FFileName(fileName) {
  ::dlerror();
  // RTLD_NOW makes an unresolved function fail here, not at its first call.
  FHandle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (FHandle == nullptr)
    throw rtl::Exception("Cannot load the add-in library \"" + fileName + "\": " + LastDlError());
  // dlsym also searches the libraries this one depends on; the entry point must be its own.
  void* entry = ::dlsym(FHandle, ota::kWizardEntryPoint);
  Dl_info info{};
  link_map* own = nullptr;
  link_map* holder = nullptr;
  ::dlinfo(FHandle, RTLD_DI_LINKMAP, &own);
  // An entry found in a dependency gives that library's link_map, so holder differs from own. A
  // throwing constructor skips the destructor, hence the dlclose here.
  if (entry == nullptr || ::dladdr1(entry, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 ||
      holder != own || info.dli_fbase == nullptr) {
    ::dlclose(FHandle);
    throw rtl::Exception("The library \"" + fileName + "\" is no add-in: it does not export " +
                         ota::kWizardEntryPoint);
  }
  FBase = info.dli_fbase;
  FEntryPoint = reinterpret_cast<ota::TWizardInitProc>(entry);
}

AddinLibrary::~AddinLibrary() { ::dlclose(FHandle); }

bool AddinLibrary::Contains(const void* address) const {
  Dl_info info{};
  return address != nullptr && ::dladdr(address, &info) != 0 && info.dli_fbase == FBase;
}

bool AddinLibrary::DefinesClassOf(const void* object) const {
  // The object's first word is its virtual table pointer, so the class must be polymorphic.
  return object != nullptr && Contains(*static_cast<const void* const*>(object));
}

} // namespace host
