#pragma once

namespace ota {
class IBorlandIDEServices;
class IToolServices;
} // namespace ota
namespace vcl {
class TApplication;
}

namespace host {

// The process-wide objects through which add-ins and the platform reach the IDE:
// ota::BorlandIDEServices, ota::ToolServices and vcl::Application. They can point at one
// IDE only, so a process runs one host at a time: the guard claims that place when it is
// made and gives it up, with the globals it set, when it goes.
class HostGlobals {
public:
  // rtl::Exception when another IDE host is running in this process.
  HostGlobals();
  ~HostGlobals();
  HostGlobals(const HostGlobals&) = delete;
  HostGlobals& operator=(const HostGlobals&) = delete;

  // Sets the globals; toolServices is null for an IDE that does not offer them.
  void Publish(ota::IBorlandIDEServices* services, ota::IToolServices* toolServices, vcl::TApplication* application);
  // Clears them again; nothing when they are not published.
  void Withdraw();

private:
  bool FPublished = false;
};

} // namespace host
