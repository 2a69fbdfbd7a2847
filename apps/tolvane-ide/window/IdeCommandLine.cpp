/*
 * Turns the program's arguments into options and files with places, and finds the add-in library
 * and the folder it is searched from. ParseIdeCommandLine walks the arguments once and gives each
 * file name to SplitFilePlace, which asks the file system how to read its colons. The add-in's
 * value is kept as text there; FindAddin turns it into a path and a dialect. ProgramFolder
 * supplies a folder of the kind FindAddin starts from.
 */
#include "IdeCommandLine.h"

#include "rtl/Exceptions.h"

#include <charconv>

namespace {

// The number the whole text spells, from 1; 0 when it is none.
int PositiveNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12x" gives 0, as do an empty text, "-3" and a number too
  // large for int.
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// Splits off the last ":NUMBER"; false when the text does not end so.
bool SplitNumber(std::string& text, int& number) {
  const std::size_t colon = text.rfind(':');
  // A colon at the start leaves no file name before it, so ":12" is not split. The text stays
  // unchanged whenever the result is false.
  if (colon == std::string::npos || colon == 0)
    return false;
  number = PositiveNumber(std::string_view(text).substr(colon + 1));
  if (number == 0)
    return false;
  text.resize(colon);
  return true;
}

} // namespace

FileToOpen SplitFilePlace(const std::string& argument) {
  std::error_code error;
  // The error_code overload does not throw: a name that cannot be looked up counts as not
  // existing.
  if (std::filesystem::exists(argument, error))
    return {argument};
  std::string name = argument;
  int last = 0;
  if (!SplitNumber(name, last))
    return {argument};
  int line = 0;
  std::string shorter = name;
  // FILE:LINE:COL, unless only FILE:LINE names a file: a file named "odd:12" asked for
  // at its line 5.
  if (SplitNumber(shorter, line) &&
      (std::filesystem::exists(shorter, error) || !std::filesystem::exists(name, error)))
    return {shorter, line, last};
  return {name, last, 0};
}

IdeCommandLine ParseIdeCommandLine(const std::vector<std::string>& arguments) {
  IdeCommandLine line;
  bool options = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "-h")) {
      line.Help = true;
    } else if (options && argument == "--version") {
      line.Version = true;
    } else if (options && argument == "--check") {
      line.Check = true;
    } else if (options && (argument == "--addin" || argument.rfind("--addin=", 0) == 0)) {
      if (argument == "--addin") {
        if (i + 1 == arguments.size())
          throw rtl::EArgumentException("--addin needs a value: 90, 60 or a library's path");
        // The next argument is taken as the value whatever it looks like, even with a leading '-',
        // and the loop skips it. A repeated --addin replaces the earlier value.
        line.Addin = arguments[++i];
      } else {
        // 8 is the length of "--addin=". An empty rest is refused below, as is an empty separate
        // value.
        line.Addin = argument.substr(8);
      }
      if (line.Addin.empty())
        throw rtl::EArgumentException("--addin needs a value: 90, 60 or a library's path");
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      throw rtl::EArgumentException("unknown option " + argument + " (see --help)");
    } else {
      line.Files.push_back(SplitFilePlace(argument));
    }
  }
  return line;
}

std::string IdeUsage() {
  return "Usage: tolvane-ide [OPTION]... [FILE[:LINE[:COL]]]...\n"
         "The Tolvane IDE: Pascal units, projects (.dpr .dpk .lpi .lpk) and project groups (.bpg .lpg)\n"
         "in a window, with the Tolvane add-in's commands in File > Tolvane.\n"
         "\n"
         "  --addin 90|60|PATH  the add-in to load: the build for the newer IDE (90, the default),\n"
         "                      the one for the older IDE (60), or the library at PATH\n"
         "  --check             load the add-in, say whether it loaded, and end (exit 1 when it did not)\n"
         "  --help              show this help and end\n"
         "  --version           show the version and end\n"
         "\n"
         "FILE:LINE:COL opens the file at that line and column.\n";
}

AddinChoice FindAddin(const std::string& addin, const std::filesystem::path& programFolder) {
  if (addin == "90" || addin == "60") {
    const std::string library = "libVantor" + addin + ".so";
    const pascal::TDialect dialect = addin == "90" ? pascal::kDottedNames : pascal::kPlainNames;
    const std::filesystem::path places[] = {programFolder / "../lib/tolvane" / library,
                                            programFolder / "../lib" / library};
    for (const std::filesystem::path& place : places) {
      std::error_code error;
      // Follows symbolic links, so a link to the library counts; a folder of that name does not.
      if (std::filesystem::is_regular_file(place, error))
        return {place.lexically_normal().string(), dialect};
    }
    // lexically_normal works on the text alone: "/opt/bin/../lib/tolvane" becomes
    // "/opt/lib/tolvane", without looking at the disk.
    return {places[0].lexically_normal().string(), dialect};
  }
  const bool older = std::filesystem::path(addin).filename() == "libVantor60.so";
  // A name without a folder is the working folder's file, as for any path: the loader would
  // look for it on its search path instead, and could load another library of that name.
  const std::string fileName = addin.find('/') == std::string::npos ? "./" + addin : addin;
  return {fileName, older ? pascal::kPlainNames : pascal::kDottedNames};
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  // The link's target is the running executable itself, so the result depends neither on the
  // working folder nor on how the program was called.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute())
    throw rtl::Exception("The program's own folder is unknown (/proc/self/exe)");
  return program.parent_path();
}
