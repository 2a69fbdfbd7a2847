#pragma once

#include "ota/WizardEntry.h"

#include <string>

namespace host {

// An add-in's shared library, loaded with its own symbols (RTLD_LOCAL) and every
// reference resolved at once. Closing it unmaps its code: whatever the host still holds
// that runs that code (objects whose classes it defines, handlers it made) must be gone
// by then.
class AddinLibrary {
public:
  // rtl::Exception naming the library when it cannot be loaded or lacks the entry point;
  // nothing stays loaded then.
  explicit AddinLibrary(const std::string& fileName);
  ~AddinLibrary();
  AddinLibrary(const AddinLibrary&) = delete;
  AddinLibrary& operator=(const AddinLibrary&) = delete;

  const std::string& FileName() const { return FFileName; }
  ota::TWizardInitProc EntryPoint() const { return FEntryPoint; }
  // Where the entry point stores the procedure to call before unloading; null until then.
  ota::TWizardTerminateProc& Terminate() { return FTerminate; }

  // Whether the address lies in this library's code or data.
  bool Contains(const void* address) const;
  // Whether the polymorphic object's class is one this library defines (its virtual table
  // is in the library).
  bool DefinesClassOf(const void* object) const;

private:
  std::string FFileName;
  void* FHandle = nullptr;
  const void* FBase = nullptr;
  ota::TWizardInitProc FEntryPoint = nullptr;
  ota::TWizardTerminateProc FTerminate = nullptr;
};

} // namespace host
