#pragma once

#include <exception>
#include <string>

namespace rtl {

// The root of the platform's exceptions: a failure with a message for the user.
class Exception : public std::exception {
public:
  explicit Exception(std::string message);
  ~Exception() override;

  const std::string& Message() const { return FMessage; }
  const char* what() const noexcept override;

private:
  std::string FMessage;
};

// Ends a command without a message, as the user's Cancel does.
class EAbort : public Exception {
public:
  EAbort();
  ~EAbort() override;
};

// An internal consistency check that failed; the message names the source unit and line.
class EAssertionFailed : public Exception {
public:
  EAssertionFailed(const std::string& unit, int line);
  ~EAssertionFailed() override;
};

// An argument that a call cannot take as given, refused before anything is done: a name
// that is no unit name, a new file's name that another file has already.
class EArgumentException : public Exception {
public:
  using Exception::Exception;
  ~EArgumentException() override;
};

// A query by cast for an interface that the object does not support.
class EIntfCastError : public Exception {
public:
  using Exception::Exception;
  ~EIntfCastError() override;
};

// A registry key or value that cannot be read or written as asked: a value of another type
// than the one read, or a settings store that cannot be written.
class ERegistryException : public Exception {
public:
  using Exception::Exception;
  ~ERegistryException() override;
};

} // namespace rtl
