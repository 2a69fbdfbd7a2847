/*
 * Collects the benchmarks' input texts and handles their shared option and result line. TakeRepeat
 * has to run before LoadSources, which takes each argument from argv[1] on as a path.
 */
#include "SourceFiles.h"

#include "rtl/FileText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace bench {
namespace {

bool IsPascalSource(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The parameter is unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".pas" || ext == ".pp" || ext == ".inc" || ext == ".dpr";
}

} // namespace

std::vector<std::string> LoadSources(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  for (int i = 1; i < argc; ++i) {
    const fs::path root = argv[i];
    if (fs::is_directory(root)) {
      for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
        if (entry.is_regular_file() && IsPascalSource(entry.path())) paths.push_back(entry.path());
    } else {
      // A named file skips the extension test.
      paths.push_back(root);
    }
  }
  // Directory iteration has no specified order; sorting gives repeated runs the same sequence of
  // texts.
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const auto& path : paths) texts.push_back(rtl::ReadFileBytes(path.string()));
  std::cerr << "files=" << texts.size() << '\n';
  return texts;
}

int TakeRepeat(int& argc, char**& argv) {
  if (argc > 2 && std::strcmp(argv[1], "--repeat") == 0) {
    const int repeat = std::max(1, std::atoi(argv[2]));
    // With "prog --repeat 5 a.pas", argc drops from 4 to 2 and argv[1] becomes a.pas.
    argv += 2;
    argc -= 2;
    return repeat;
  }
  return 1;
}

void PrintFigures(std::size_t bytes, std::size_t tokens, double seconds) {
  std::printf("bytes=%zu tokens=%zu seconds=%.4f MBps=%.1f\n", bytes, tokens, seconds,
              seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0);
}

} // namespace bench
