#pragma once

#include <string>

namespace rtl {

// An opaque handle of a system object; nullptr when the call failed.
using THandle = void*;

// Creates the named mutex, or opens it when it exists already: a POSIX named semaphore with
// one free slot. Names are per user, as a mutex of the user's session is. The handle may be
// dropped; the object then stays until the system removes it, which nothing here does.
// A name with '/' in it, or one too long, fails.
THandle CreateMutex(const std::string& name);
// Closes the handle only; the named object stays.
void CloseHandle(THandle handle);

// Whether a mutex of that name exists for this user.
bool NamedMutexExists(const std::string& name);
// The system name of the semaphore behind a mutex name, for code that must remove it.
std::string NamedMutexObjectName(const std::string& name);

} // namespace rtl
