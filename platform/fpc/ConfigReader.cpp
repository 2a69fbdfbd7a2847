/*
 * Reads a configuration line by line, follows its includes and collects the search folders that
 * hold for one target. ReadFile splits a file into lines, ReadLine tells directives from options,
 * and Include calls ReadFile again, so files are read depth first at the place of their #INCLUDE.
 * Symbols, #CFGDIR folders, path options and the size counters belong to the reader and are shared
 * by all files, while open conditionals belong to a single file. The path options are put into
 * search order only after the last line has been read.
 */
#include "fpc/ConfigReader.h"

#include "fpc/Target.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <set>

namespace fpc {
namespace {

// What a configuration and its includes may hold in all: an fpc.cfg is a few kilobytes and
// a few files, and without a bound, includes of includes (a file included twice at each of
// thirty levels) or of a large file many times would keep every command that reads the
// defaults busy and its memory growing.
constexpr std::size_t kMaxConfigBytes = 16u << 20;
// Counts every reading, the first file included, so a file included twice counts twice.
constexpr int kMaxConfigFiles = 1000;

// One #IFDEF or #IFNDEF that is open.
struct Conditional {
  // Kept so that an #ELSE inside a skipped part does not switch reading on again.
  bool outerActive; // the lines around it are read
  bool active;      // the lines of its current branch are read
  bool inElse;
  // Where the conditional was opened, for the messages about a second #ELSE or a missing #ENDIF.
  int line;
};

enum class PathKind { kUnit, kInclude };

// The symbol of a -d or #DEFINE: up to an assignment of a value, upper case.
std::string SymbolOf(std::string_view text) {
  // "level:=3" gives LEVEL; without any of these characters the whole text is the symbol.
  const std::size_t end = text.find_first_of(":= \t");
  return rtl::UpperCase(rtl::Trim(text.substr(0, end)));
}

// The file as one name, whichever link or spelling reached it, so that a loop of includes is
// seen however it is spelled.
std::string SameFileName(const std::string& file) {
  // The canonical name is empty for a file that does not exist; the absolute name then stands in.
  const QFileInfo info(QString::fromStdString(file));
  const QString canonical = info.canonicalFilePath();
  return (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toStdString();
}

// Serves one reading: the symbols, counters and folders are never reset, and Read moves the result
// out at its end.
class ConfigReader {
public:
  ConfigReader(const CompilerInfo& compiler, std::string home)
      : FCompiler(compiler), FHome(std::move(home)), FDefines(PredefinedSymbols(compiler)) {}

  CompilerConfig Read(const std::string& file) {
    FConfig.File = file;
    ReadFile(file, {});
    FConfig.UnitPath = SearchOrder(FUnitOptions);
    FConfig.IncludePath = SearchOrder(FIncludeOptions);
    return std::move(FConfig);
  }

private:
  [[noreturn]] static void Fail(const std::string& file, int line, const std::string& why) {
    throw EConfigError(file + ":" + std::to_string(line) + ": " + why);
  }

  // includedBy starts the message of a file that cannot be read: where it is included.
  void ReadFile(const std::string& file, const std::string& includedBy) {
    // Only the reading of the bytes is inside the try. An error from a nested include already
    // carries its own place and passes through without a second prefix.
    std::string text;
    try {
      text = rtl::ReadFileBytes(file);
    } catch (const rtl::EFileReadError& e) {
      throw EConfigError(includedBy + e.Message());
    }
    // The totals run over the whole tree of includes and are checked before any line of this file
    // is handled, so includes that multiply stop here.
    FBytesRead += text.size();
    if (++FFilesRead > kMaxConfigFiles || FBytesRead > kMaxConfigBytes)
      throw EConfigError(includedBy + file + ": the configuration and its includes are more than " +
                         std::to_string(kMaxConfigFiles) + " files or " + std::to_string(kMaxConfigBytes >> 20) +
                         " MiB, more than a configuration holds");
    // Stays on the list while its lines, and thus its includes, are read; Include looks here for
    // loops.
    FReading.push_back(SameFileName(file));
    // Each file starts with no open conditional, so an #IFDEF must be closed in the file that
    // opened it.
    std::vector<Conditional> open;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos)
        end = text.size();
      ++number;
      ReadLine(file, number, rtl::Trim(std::string_view(text).substr(start, end - start)), open);
      start = end + 1;
    }
    // The innermost open conditional is the one reported.
    if (!open.empty())
      Fail(file, open.back().line, "#IFDEF or #IFNDEF without #ENDIF");
    FReading.pop_back();
  }

  // The last entry is enough, since its active flag already takes in the conditionals around it.
  bool Active(const std::vector<Conditional>& open) const { return open.empty() || open.back().active; }

  void ReadLine(const std::string& file, int line, const std::string& text, std::vector<Conditional>& open) {
    if (text.empty())
      return;
    // Directives are handled before the test for skipped lines, because nested #IFDEF and #ENDIF
    // must be paired in a skipped part too.
    if (text[0] == '#') {
      std::size_t end = 1;
      // Only letters make up the directive: "# note" gives an empty name, which matches nothing
      // and so is a comment.
      while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
        ++end;
      const std::string directive = rtl::UpperCase(std::string_view(text).substr(1, end - 1));
      const std::string argument = rtl::Trim(std::string_view(text).substr(end));
      ReadDirective(file, line, directive, argument, open);
      return;
    }
    if (!Active(open) || text[0] != '-' || text.size() < 2)
      return;
    switch (text[1]) {
    case 'd':
      FDefines.insert(SymbolOf(text.substr(2)));
      break;
    case 'u':
      FDefines.erase(SymbolOf(text.substr(2)));
      break;
    case 'F':
      // The letter's case counts: -Fu is taken, -FU is passed over.
      if (text.size() > 2 && text[2] == 'u')
        AddPaths(file, line, text, PathKind::kUnit);
      else if (text.size() > 2 && text[2] == 'i')
        AddPaths(file, line, text, PathKind::kInclude);
      break;
    default:
      break;
    }
  }

  void ReadDirective(const std::string& file, int line, const std::string& directive, const std::string& argument,
                     std::vector<Conditional>& open) {
    if (directive == "IFDEF" || directive == "IFNDEF") {
      const bool outer = Active(open);
      const bool defined = FDefines.count(SymbolOf(argument)) != 0;
      // For #IFNDEF of an unknown symbol, defined is false and so is the comparison on the right;
      // the two are equal and the branch is read.
      open.push_back({outer, outer && defined == (directive == "IFDEF"), false, line});
      return;
    }
    if (directive == "ELSE") {
      if (open.empty())
        Fail(file, line, "#ELSE without #IFDEF or #IFNDEF");
      if (open.back().inElse)
        Fail(file, line, "a second #ELSE for the #IFDEF of line " + std::to_string(open.back().line));
      open.back().inElse = true;
      // In a skipped part active is false for both branches; outerActive keeps the negation from
      // turning the #ELSE branch on.
      open.back().active = open.back().outerActive && !open.back().active;
      return;
    }
    if (directive == "ENDIF") {
      if (open.empty())
        Fail(file, line, "#ENDIF without #IFDEF or #IFNDEF");
      open.pop_back();
      return;
    }
    if (!Active(open))
      return;
    if (directive == "DEFINE")
      FDefines.insert(SymbolOf(argument));
    else if (directive == "UNDEF")
      FDefines.erase(SymbolOf(argument));
    else if (directive == "INCLUDE")
      Include(file, line, argument);
    else if (directive == "CFGDIR")
      AddConfigFolder(file, line, argument);
    // #WRITE prints while the compiler reads, #SECTION selects a part for another tool;
    // neither changes the paths. Anything else after # is a comment.
  }

  // Notes a macro without a value in LeftOut and returns an empty text, so that the reading goes
  // on without the folder.
  std::string Expanded(const std::string& file, int line, const std::string& text, const std::string& what) {
    const MacroExpansion expansion = ExpandMacros(text, FCompiler);
    if (!expansion.Unexpanded.empty()) {
      FConfig.LeftOut.push_back(file + ":" + std::to_string(line) + ": " + what + ": the macro " +
                                expansion.Unexpanded + " has no value for " + FCompiler.Target());
      return {};
    }
    return WithHome(expansion.Text);
  }

  std::string WithHome(std::string path) const {
    // Only the own home is expanded: ~/units becomes HOME/units, while ~other/units stays as it
    // is.
    if (!FHome.empty() && (path == "~" || path.rfind("~/", 0) == 0))
      path = FHome + path.substr(1);
    return path;
  }

  void Include(const std::string& file, int line, const std::string& argument) {
    if (argument.empty())
      Fail(file, line, "#INCLUDE names no file");
    // Unlike a search folder, an include whose macro has no value ends the reading, since the
    // lines it would bring are unknown.
    const MacroExpansion expansion = ExpandMacros(argument, FCompiler);
    if (!expansion.Unexpanded.empty())
      Fail(file, line,
           "#INCLUDE " + argument + ": the macro " + expansion.Unexpanded + " has no value for " + FCompiler.Target());
    const std::string name = WithHome(expansion.Text);
    std::string found = name;
    if (!QDir::isAbsolutePath(QString::fromStdString(name))) {
      std::vector<std::string> folders = {rtl::ExtractFileDir(file)};
      folders.insert(folders.end(), FConfigFolders.begin(), FConfigFolders.end());
      // When no folder holds the file, the name beside the including file is kept, and ReadFile's
      // error then names that path.
      found = rtl::IncludeTrailingPathDelimiter(folders.front()) + name;
      for (const std::string& folder : folders) {
        const std::string candidate = rtl::IncludeTrailingPathDelimiter(folder) + name;
        if (QFileInfo::exists(QString::fromStdString(candidate))) {
          found = candidate;
          break;
        }
      }
    }
    // Only files still being read count, so including the same file twice in a row is allowed,
    // while a loop through several files is caught.
    if (std::find(FReading.begin(), FReading.end(), SameFileName(found)) != FReading.end())
      Fail(file, line, "#INCLUDE " + argument + " includes a file that is being read (" + found + ")");
    ReadFile(found, file + ":" + std::to_string(line) + ": #INCLUDE " + argument + ": ");
  }

  void AddConfigFolder(const std::string& file, int line, const std::string& argument) {
    // The list is expanded before it is split, so one macro without a value leaves out all folders
    // of the line; AddPaths splits first and loses only the one entry.
    const std::string folders = Expanded(file, line, argument, "#CFGDIR " + argument);
    for (const std::string& folder : rtl::SplitPathList(folders, ";:"))
      FConfigFolders.push_back(folder);
  }

  void AddPaths(const std::string& file, int line, const std::string& option, PathKind kind) {
    std::vector<std::string> entries;
    for (const std::string& entry : rtl::SplitPathList(option.substr(3), ";:")) {
      std::string folder = Expanded(file, line, entry, option.substr(0, 3) + entry);
      if (folder.empty())
        continue;
      // Makes /units/ and /units one entry for SearchOrder; the root folder keeps its slash.
      if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
      entries.push_back(std::move(folder));
    }
    (kind == PathKind::kUnit ? FUnitOptions : FIncludeOptions).push_back(std::move(entries));
  }

  // Each option's folders go before those of the options read earlier.
  static std::vector<std::string> SearchOrder(const std::vector<std::vector<std::string>>& options) {
    // Options A;B and then C;A give C, A, B: the last option is taken first, and the second A is
    // dropped because it is already in seen.
    std::vector<std::string> order;
    std::set<std::string> seen;
    for (auto option = options.rbegin(); option != options.rend(); ++option)
      for (const std::string& folder : *option)
        if (seen.insert(folder).second)
          order.push_back(folder);
    return order;
  }

  // A reference, so the compiler's data must outlive the reader; ReadConfig's reader is gone
  // before it returns.
  const CompilerInfo& FCompiler;
  std::string FHome;
  std::set<std::string> FDefines;
  std::vector<std::string> FConfigFolders;
  std::vector<std::string> FReading; // the files being read, outermost first
  // One inner list for each option, in reading order, because SearchOrder reverses the options but
  // not the folders within them.
  std::vector<std::vector<std::string>> FUnitOptions;
  std::vector<std::vector<std::string>> FIncludeOptions;
  CompilerConfig FConfig;
  std::size_t FBytesRead = 0;
  int FFilesRead = 0;
};

} // namespace

// Defined here, out of line, so that the class's virtual table has one home.
EConfigError::~EConfigError() = default;

CompilerConfig ReadConfig(const std::string& file, const CompilerInfo& compiler, const std::string& home) {
  return ConfigReader(compiler, home).Read(file);
}

} // namespace fpc
