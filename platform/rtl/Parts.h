#pragma once

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace rtl {

// Runs work(0) to work(parts - 1) at once, each part but the first on a thread of its own
// and the first on this thread; a part whose thread the system will not make runs on this
// thread. Returns once every part has ended, and then raises the first exception that a part
// raised, so that no part's failure ends the process from its thread.
template <class Work> void RunParts(std::size_t parts, const Work& work) {
  std::vector<std::exception_ptr> failures(parts);
  const auto run = [&](std::size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> workers;
    // Made room for first: a vector that grew while its threads run could not be joined.
    workers.reserve(parts);
    for (std::size_t part = 1; part < parts; ++part) {
      try {
        workers.emplace_back(run, part);
      } catch (const std::system_error&) {
        run(part);
      }
    }
    if (parts > 0) run(0);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

} // namespace rtl
