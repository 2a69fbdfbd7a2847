/*
 * Claims the process for one host through an atomic flag, and sets and clears the global pointers.
 * The destructor clears them before it frees the claim, so that it cannot wipe those of a next
 * host.
 */
#include "host/HostGlobals.h"

#include "ota/IDEServices.h"
#include "rtl/Exceptions.h"
#include "vcl/Application.h"

#include <atomic>
#include <utility>

namespace host {
namespace {

std::atomic<bool> HostRunning{false};

} // namespace

HostGlobals::HostGlobals() {
  // exchange tests and claims in one step; when the constructor throws, no destructor runs to free
  // the other host's claim.
  if (HostRunning.exchange(true)) throw rtl::Exception("Another IDE host is running in this process");
}

HostGlobals::~HostGlobals() {
  Withdraw();
  HostRunning = false;
}

void HostGlobals::Publish(ota::IBorlandIDEServices* services, ota::IToolServices* toolServices,
                          vcl::TApplication* application) {
  vcl::Application = application;
  ota::BorlandIDEServices = ota::IntfPtr<ota::IBorlandIDEServices>(services);
  ota::ToolServices = ota::IntfPtr<ota::IToolServices>(toolServices);
  FPublished = true;
}

void HostGlobals::Withdraw() {
  // The first call clears the flag, so the destructor finds nothing to do after an explicit
  // Withdraw.
  if (!std::exchange(FPublished, false)) return;
  ota::BorlandIDEServices.Reset();
  ota::ToolServices.Reset();
  vcl::Application = nullptr;
}

} // namespace host
