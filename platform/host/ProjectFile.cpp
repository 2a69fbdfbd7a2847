#include "host/ProjectFile.h"

#include "host/HostPaths.h"
#include "host/LazarusFiles.h"
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"
#include "rtl/Paths.h"
#include "rtl/FileText.h"
#include "rtl/LineBreaks.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

namespace host {
namespace {

using pascal::TPasParser;

// The text of a string literal token without its quotes, doubled quotes made single.
std::string StringValue(const std::string& literal) {
  std::string value;
  // Starts at 1 to skip the opening quote; the first quote that is not doubled ends the value, so
  // 'it''s' gives it's.
  for (std::size_t i = 1; i < literal.size(); ++i) {
    if (literal[i] != '\'') {
      value += literal[i];
    } else if (i + 1 < literal.size() && literal[i + 1] == '\'') {
      value += '\'';
      ++i;
    } else {
      break;
    }
  }
  return value;
}

// The start of a package's contains clause: the word `contains` where a clause may begin.
std::int32_t LocateContainsClause(const std::string& text) {
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(0);
  if (parser.IsFiller()) parser.ScanNextSignificant();
  pascal::TTokenKind previous = pascal::tkSemicolon;
  while (parser.Token().Kind() != pascal::tkEndOfText) {
    const auto& token = parser.Token();
    if (token.Kind() == pascal::tkIdentifier && previous == pascal::tkSemicolon &&
        ::strcasecmp(token.TokenText().c_str(), "contains") == 0)
      return token.Position();
    previous = token.Kind();
    parser.ScanNextSignificant();
  }
  return -1;
}

} // namespace

// Walks the clause entry by entry up to its semicolon; an entry is a name (dotted or not),
// then optionally `in` and a string. Conditional directives are comments to the scanner,
// so entries in every branch count. Only the `in 'file'` parts are read, which no dialect
// reads otherwise: the module list is the same in each.
std::vector<ProjectModuleEntry> LocateModuleEntriesOfProjectSource(const std::string& text, bool isPackage) {
  std::int32_t clause = -1;
  if (isPackage) {
    clause = LocateContainsClause(text);
  } else {
    std::int32_t headingEnd = -1;
    pascal::LocateProjectUsesClause(text, headingEnd, clause);
  }
  std::vector<ProjectModuleEntry> entries;
  if (clause < 0) return entries;
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(clause);
  parser.ScanNextSignificant();
  bool afterIn = false;
  for (; parser.Token().Kind() != pascal::tkEndOfText; parser.ScanNextSignificant()) {
    const auto& token = parser.Token();
    if (token.Kind() == pascal::tkSemicolon) break;
    const bool continues = !entries.empty() && token.Position() == entries.back().Literal.End();
    if (token.Kind() == pascal::tkStringLiteral && (afterIn || continues)) {
      // The scanner ends a literal at a doubled quote; the part after it continues the name.
      if (afterIn) entries.push_back({{}, {token.Position(), 0}});
      else entries.back().FileName += '\'';
      entries.back().FileName += StringValue(token.TokenText());
      entries.back().Literal.Length = token.End() - entries.back().Literal.Offset;
    }
    afterIn = token.Kind() == pascal::tkIn;
  }
  return entries;
}

std::vector<std::string> ModuleEntriesOfProjectSource(const std::string& text, bool isPackage) {
  std::vector<std::string> names;
  for (ProjectModuleEntry& entry : LocateModuleEntriesOfProjectSource(text, isPackage))
    names.push_back(std::move(entry.FileName));
  return names;
}

std::string RenamedModuleEntryName(const std::string& written, const std::string& oldFileName,
                                   const std::string& newFileName, const std::string& projectFolder) {
  const char separator = written.find('\\') != std::string::npos ? '\\' : '/';
  std::string name;
  if (FolderOfFile(oldFileName) == FolderOfFile(newFileName)) {
    const std::size_t folderEnd = written.find_last_of("/\\");
    name = (folderEnd == std::string::npos ? std::string() : written.substr(0, folderEnd + 1)) +
           rtl::ExtractFileName(newFileName);
  } else {
    const std::filesystem::path target(newFileName);
    const bool absolute = !written.empty() && (written[0] == '/' || written[0] == '\\');
    name = absolute ? target.string() : target.lexically_relative(projectFolder).string();
    std::replace(name.begin(), name.end(), '/', separator);
  }
  return name;
}

std::string RenamedModuleEntryLiteral(const std::string& written, const std::string& oldFileName,
                                      const std::string& newFileName, const std::string& projectFolder) {
  const std::string name = RenamedModuleEntryName(written, oldFileName, newFileName, projectFolder);
  std::string literal = "'";
  for (const char c : name) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}

ProjectFile::ProjectFile(std::string fileName, std::string sourceFileName, std::vector<std::string> moduleFileNames,
                         ProjectOptions options, std::vector<ProjectNotice> notices)
    : FFileName(std::move(fileName)), FSourceFileName(std::move(sourceFileName)),
      FModuleFileNames(std::move(moduleFileNames)), FOptions(std::move(options)), FNotices(std::move(notices)) {}

ProjectFile ProjectFile::Read(const std::string& fileName) {
  const std::string name = ResolveFileName(".", fileName);
  if (IsLazarusFileName(name)) return ReadLazarusProject(name, fpc::InstalledCompiler());
  const std::string text = rtl::AdjustLineBreaks(rtl::ReadFileBytes(name));
  const std::string folder = FolderOfFile(name);
  std::vector<std::string> modules;
  for (const std::string& entry : ModuleEntriesOfProjectSource(text, rtl::HasFileExt(fileName, ".dpk")))
    modules.push_back(ResolveFileName(folder, entry));
  return ProjectFile(name, name, std::move(modules), ProjectOptions::ReadForProject(name));
}

} // namespace host
