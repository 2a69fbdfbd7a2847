#pragma once

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

// Every Pascal source (.pas, .pp, .inc, .dpr, in any case) named by the arguments, files
// as they are and directories searched recursively, read completely into memory.
std::vector<std::string> LoadSources(int argc, char** argv);

// "--repeat N" before the operands: the number of timed passes (1 unless given).
int TakeRepeat(int& argc, char**& argv);

// The shortest of `repeat` timed passes, in seconds: the figure least disturbed by the
// other work of a shared machine.
template <class Pass> double BestSeconds(int repeat, Pass pass) {
  double best = 0;
  for (int r = 0; r < repeat; ++r) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (r == 0 || seconds.count() < best) best = seconds.count();
  }
  return best;
}

// Prints the figure line that every benchmark here ends with.
void PrintFigures(std::size_t bytes, std::size_t tokens, double seconds);

} // namespace bench
