// Lists a settings key of many values as `tolvane config list` does: the value names, then
// each value's type and the value. The hive is written into a temporary XDG_CONFIG_HOME,
// half of its values strings, half integers. The figures are the first pass (the hive was
// just written) and the best pass.
// Usage: registry_list_bench [--repeat N] [VALUES]  (5 passes, 20000 values unless given)
#include "SourceFiles.h"

#include "rtl/Registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Hive(int values) {
  std::string members;
  for (int i = 0; i < values; ++i) {
    if (i > 0) members += ",\n";
    const std::string n = std::to_string(i);
    if (i % 2 == 0) members += "\"Search-" + n + "\": \"/home/user/src/project" + n + ",/usr/lib/units\"";
    else members += "\"TFrmDialog" + n + "-Width\": " + n;
  }
  return "{\"Software\": {\"Corvale\": {\"Vantor\": {\n" + members + "\n}}}}\n";
}

} // namespace

int main(int argc, char** argv) {
  const int given = argc;
  int repeat = bench::TakeRepeat(argc, argv);
  if (argc == given) repeat = 5;
  const int values = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;

  std::string folder = (std::filesystem::temp_directory_path() / "registry-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  std::filesystem::create_directories(folder + "/tolvane");
  const std::string hive = Hive(values);
  std::ofstream(rtl::RegistryHiveFileName(), std::ios::binary) << hive;

  std::size_t listed = 0;
  std::size_t bytes = 0;
  double first = -1;
  const double best = bench::BestSeconds(repeat, [&] {
    const auto start = std::chrono::steady_clock::now();
    rtl::TRegistry registry(rtl::KEY_READ);
    if (!registry.OpenKey("\\Software\\Corvale\\Vantor", false)) std::exit(1);
    listed = 0;
    bytes = 0;
    for (const std::string& name : registry.GetValueNames()) {
      if (registry.GetDataType(name) == rtl::TRegDataType::rdString) bytes += registry.ReadString(name).size();
      else bytes += static_cast<std::size_t>(registry.ReadInteger(name)) % 2;
      ++listed;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (first < 0) first = seconds.count();
  });

  std::filesystem::remove_all(folder);
  std::printf("%d values (%zu bytes of hive): listed in %.1f ms on the first pass, %.1f ms at best (of %d)\n", values,
              hive.size(), first * 1e3, best * 1e3, repeat);
  return listed == static_cast<std::size_t>(values) && bytes > 0 ? 0 : 1;
}
