/*
 * Turns a mutex name into a per-user semaphore name, the same way for creating and for probing, so
 * both meet at one object; nothing here waits on it.
 */
#include "rtl/NamedMutex.h"

#include <climits>
#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

namespace rtl {
namespace {

// With user id 1000 the slash, the dot and the digits take 6 of the 251 bytes, leaving 245 for the
// name.
bool IsValidName(const std::string& name) {
  // The system name adds the user id and a prefix; NAME_MAX less "sem." bounds it.
  return !name.empty() && name.find('/') == std::string::npos && NamedMutexObjectName(name).size() <= NAME_MAX - 4;
}

} // namespace

std::string NamedMutexObjectName(const std::string& name) {
  return "/" + name + "." + std::to_string(::getuid());
}

THandle CreateMutex(const std::string& name) {
  if (!IsValidName(name)) return nullptr;
  sem_t* semaphore = ::sem_open(NamedMutexObjectName(name).c_str(), O_CREAT, 0600, 1u);
  return semaphore == SEM_FAILED ? nullptr : semaphore;
}

void CloseHandle(THandle handle) {
  if (handle != nullptr) ::sem_close(static_cast<sem_t*>(handle));
}

bool NamedMutexExists(const std::string& name) {
  if (!IsValidName(name)) return false;
  // Without O_CREAT the probe itself creates nothing.
  sem_t* semaphore = ::sem_open(NamedMutexObjectName(name).c_str(), 0);
  if (semaphore == SEM_FAILED) return false;
  ::sem_close(semaphore);
  return true;
}

} // namespace rtl
