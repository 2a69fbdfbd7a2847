/*
 * Works out default search paths for units and for browsing sources by asking the compiler,
 * reading the first configuration file found and matching unit folder names against the source
 * packages. The names gathered from the unit path decide which packages are listed, so the
 * configuration has to be read before the sources. A configuration that is missing or cannot be
 * read is noted in the result and the work goes on with the compiler's own unit folders; without a
 * compiler that answers, both paths stay empty.
 */
#include "fpc/CompilerDefaults.h"

#include "fpc/ConfigReader.h"
#include "fpc/SourceFolders.h"

#include <filesystem>
#include <set>

namespace fpc {
namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries)
    text += (text.empty() ? "" : ";") + entry;
  return text;
}

bool EndsInSubFolders(const std::string& entry) {
  return entry.size() >= 2 && entry.compare(entry.size() - 2, 2, "/*") == 0;
}

// A relative entry is taken from the current folder handed in, not from the process's, so that a
// caller's own places are honoured.
fs::path Resolved(const std::string& folder, const std::string& currentFolder) {
  const fs::path path(folder);
  return path.is_absolute() ? path : fs::path(currentFolder) / path;
}

// The entries whose folder exists (for FOLDER/*, FOLDER), as the compiler keeps them.
std::vector<std::string> Existing(const std::vector<std::string>& entries, const std::string& currentFolder) {
  std::vector<std::string> kept;
  std::error_code error;
  for (const std::string& entry : entries) {
    const std::string folder = EndsInSubFolders(entry) ? entry.substr(0, entry.size() - 2) : entry;
    if (fs::is_directory(Resolved(folder, currentFolder), error))
      kept.push_back(entry);
  }
  return kept;
}

void AddSubFolderNames(const fs::path& folder, std::set<std::string>& names) {
  std::error_code error;
  // A folder that cannot be opened sets error, so the loop ends before its first step and names
  // stays as it was.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_directory(error))
      names.insert(it->path().filename().string());
}

// The names of the folders the unit path searches: the sub-folders of FOLDER/*, the
// last part of a plain FOLDER.
std::set<std::string> UnitFolderNames(const std::vector<std::string>& entries, const std::string& currentFolder) {
  std::set<std::string> names;
  for (const std::string& entry : entries) {
    if (EndsInSubFolders(entry))
      AddSubFolderNames(Resolved(entry.substr(0, entry.size() - 2), currentFolder), names);
    else
      names.insert(fs::path(entry).filename().string());
  }
  return names;
}

} // namespace

CompilerDefaults ReadCompilerDefaults(const CompilerSetup& setup) {
  CompilerDefaults defaults;
  std::optional<CompilerInfo> compiler;
  try {
    compiler = AskCompiler(setup.Program);
  } catch (const ECompilerUnusable& e) {
    defaults.UnitPath = {{}, setup.Program + ", which could not be asked", e.Message(), {}};
    defaults.BrowsingFolders = defaults.UnitPath;
    return defaults;
  }
  if (!compiler) {
    defaults.UnitPath.Origin = "no " + setup.Program + " on PATH";
    defaults.BrowsingFolders.Origin = defaults.UnitPath.Origin;
    return defaults;
  }
  const std::string named = "fpc " + compiler->Version + " for " + compiler->Target();
  const ConfigPlaces places = setup.Places ? *setup.Places : SystemConfigPlaces(*compiler);

  // Without a configuration file that can be read, the sources are those of the units the
  // compiler was installed with, in its own folder.
  std::set<std::string> unitFolders;
  if (const std::optional<std::string> file = FindConfigFile(places)) {
    // Set before the reading, so that Origin still names the file when ReadConfig throws and
    // Problem is filled.
    defaults.UnitPath.Origin = "the unit path of " + *file + ", " + named;
    try {
      const CompilerConfig config = ReadConfig(*file, *compiler, places.Home);
      const std::vector<std::string> unitPath = Existing(config.UnitPath, places.CurrentFolder);
      defaults.UnitPath.Value = Joined(unitPath);
      defaults.UnitPath.LeftOut = config.LeftOut;
      unitFolders = UnitFolderNames(unitPath, places.CurrentFolder);
    } catch (const EConfigError& e) {
      defaults.UnitPath.Problem = e.Message();
    }
  } else {
    defaults.UnitPath.Origin = "no fpc.cfg for " + named;
  }
  // Also reached when the configuration could not be read or gave no existing folder; the names
  // then come from, say, units/x86_64-linux below the compiler's folder.
  if (unitFolders.empty())
    AddSubFolderNames(fs::path(places.CompilerFolder) / "units" / compiler->Target(), unitFolders);

  // The folder is named by Version, without a distribution's suffix: 3.2.2, not 3.2.2+dfsg-20.
  const std::string root = setup.SourcesRoot + "/" + compiler->Version;
  std::error_code error;
  if (fs::is_directory(root, error)) {
    defaults.BrowsingFolders.Value = Joined(BrowsingFolders(root, unitFolders, *compiler));
    defaults.BrowsingFolders.Origin = "the sources in " + root + " of the units of " + named;
  } else {
    defaults.BrowsingFolders.Origin = "no sources of " + named + " in " + setup.SourcesRoot;
  }
  return defaults;
}

} // namespace fpc
