#pragma once

#include "pascal/PascalDialect.h"

#include <filesystem>
#include <string>
#include <vector>

// A file named on the command line, with the place to go to: FILE, FILE:LINE or
// FILE:LINE:COL (both from 1; 0 when not given).
struct FileToOpen {
  std::string FileName;
  int Line = 0;
  int Column = 0;
  friend bool operator==(const FileToOpen&, const FileToOpen&) = default;
};

struct IdeCommandLine {
  bool Help = false;
  bool Version = false;
  // Start, load the add-in, say whether it loaded, and end without waiting for the user.
  bool Check = false;
  std::string Addin = "90"; // 90, 60 or the path of a library
  std::vector<FileToOpen> Files;
};

// rtl::EArgumentException, naming the argument, for an option the program does not know or
// one without its value.
IdeCommandLine ParseIdeCommandLine(const std::vector<std::string>& arguments);

// FILE:LINE:COL and FILE:LINE taken apart; an argument that names an existing file is that
// file, colons and all.
FileToOpen SplitFilePlace(const std::string& argument);

std::string IdeUsage();

// The library of the add-in and the Pascal of the IDE it serves.
struct AddinChoice {
  std::string FileName;
  pascal::TDialect Dialect;
};
// For 90 and 60 the build's library, looked for in the installation's library folder beside
// the program's (../lib/tolvane) and then the build tree's (../lib); the first that is there,
// else the first place's name (whose loading then fails, saying so). Any other value is the
// path of a library, a name without a folder one in the working folder; it serves the dialect of the build its name tells
// (libVantor60.so the plain names), dotted names otherwise.
AddinChoice FindAddin(const std::string& addin, const std::filesystem::path& programFolder);

// The folder of the running program (/proc/self/exe); rtl::Exception when it is unknown.
std::filesystem::path ProgramFolder();
