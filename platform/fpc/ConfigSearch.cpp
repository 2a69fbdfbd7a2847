/*
 * Gathers the folders where a configuration may lie, turns them into an ordered list of file names
 * and picks the first that is a file. SystemConfigPlaces alone looks at the process's environment;
 * the other two work from the ConfigPlaces they are given, so a caller can pass places of its own.
 */
#include "fpc/ConfigSearch.h"

#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <map>

namespace fpc {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The compiler proper that the fpc driver runs for each CPU.
std::string CompilerProgramOf(const std::string& cpu) {
  static const std::map<std::string, std::string> programs = {
      {"x86_64", "ppcx64"},   {"i386", "ppc386"},        {"aarch64", "ppca64"}, {"arm", "ppcarm"},
      {"powerpc", "ppcppc"},  {"powerpc64", "ppcppc64"}, {"sparc", "ppcsparc"}, {"sparc64", "ppcsparc64"},
      {"mips", "ppcmips"},    {"mipsel", "ppcmipsel"},   {"m68k", "ppc68k"},    {"riscv32", "ppcrv32"},
      {"riscv64", "ppcrv64"}, {"i8086", "ppc8086"},      {"avr", "ppcavr"},     {"jvm", "ppcjvm"}};
  // An unknown CPU gives "", and the caller then falls back to the driver's folder.
  const auto it = programs.find(cpu);
  return it == programs.end() ? std::string() : it->second;
}

// Follows links before taking the folder: a /usr/bin/ppcx64 that links to
// /usr/lib/fpc/3.2.2/ppcx64 gives /usr/lib/fpc/3.2.2. A name that leads to no file is used as
// given.
std::string FolderOfRealFile(const QString& file) {
  const QString real = QFileInfo(file).canonicalFilePath();
  return QFileInfo(real.isEmpty() ? file : real).absolutePath().toStdString();
}

} // namespace

ConfigPlaces SystemConfigPlaces(const CompilerInfo& compiler) {
  ConfigPlaces places;
  places.CurrentFolder = QDir::currentPath().toStdString();
  places.Home = EnvironmentValue("HOME");
  if (std::string path = EnvironmentValue("PPC_CONFIG_PATH"); !path.empty())
    places.PpcConfigPath = path;
  const QString driver = QString::fromStdString(compiler.Executable);
  QString proper;
  if (const std::string program = CompilerProgramOf(compiler.Cpu); !program.empty()) {
    const QString beside = QFileInfo(driver).absolutePath() + '/' + QString::fromStdString(program);
    proper =
        QFileInfo(beside).isExecutable() ? beside : QStandardPaths::findExecutable(QString::fromStdString(program));
  }
  places.CompilerFolder = FolderOfRealFile(proper.isEmpty() ? driver : proper);
  return places;
}

std::vector<std::string> ConfigCandidates(const ConfigPlaces& places) {
  std::vector<std::string> candidates = {rtl::IncludeTrailingPathDelimiter(places.CurrentFolder) + "fpc.cfg"};
  if (!places.Home.empty())
    candidates.push_back(rtl::IncludeTrailingPathDelimiter(places.Home) + ".fpc.cfg");
  // The variable replaces the compiler's own etc folder, so only one of the two is tried. A
  // CompilerFolder of /usr/lib/fpc/3.2.2 gives /usr/lib/fpc/etc/fpc.cfg.
  if (places.PpcConfigPath)
    candidates.push_back(rtl::IncludeTrailingPathDelimiter(*places.PpcConfigPath) + "fpc.cfg");
  else if (!places.CompilerFolder.empty())
    candidates.push_back(
        QDir::cleanPath(QString::fromStdString(places.CompilerFolder + "/../etc/fpc.cfg")).toStdString());
  candidates.push_back("/etc/fpc.cfg");
  return candidates;
}

// Whether the file can be read is not tested: an unreadable one is still chosen, and the later
// candidates are not tried.
std::optional<std::string> FindConfigFile(const ConfigPlaces& places) {
  for (const std::string& candidate : ConfigCandidates(places))
    if (QFileInfo(QString::fromStdString(candidate)).isFile())
      return candidate;
  return std::nullopt;
}

} // namespace fpc
