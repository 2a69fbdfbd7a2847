#include "rtl/Exceptions.h"

// Destructors are defined here so that each class's type information lives in the shared
// runtime alone, and an exception thrown in an add-in is caught by its type in the host.
namespace rtl {

Exception::Exception(std::string message) : FMessage(std::move(message)) {}
Exception::~Exception() = default;
const char* Exception::what() const noexcept { return FMessage.c_str(); }

EAbort::EAbort() : Exception("Operation aborted") {}
EAbort::~EAbort() = default;

EAssertionFailed::EAssertionFailed(const std::string& unit, int line)
    : Exception("Assertion failure (" + unit + ", line " + std::to_string(line) + ")") {}
EAssertionFailed::~EAssertionFailed() = default;

EArgumentException::~EArgumentException() = default;

EIntfCastError::~EIntfCastError() = default;

ERegistryException::~ERegistryException() = default;

} // namespace rtl
