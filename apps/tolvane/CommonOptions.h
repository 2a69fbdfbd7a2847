#pragma once

#include "CommandLine.h"

#include <deque>
#include <optional>
#include <string>

// The options that several commands take, read and checked here alone.
namespace tolvane {

// The files that --project takes, as the texts name them.
inline constexpr const char* kProjectFileKinds = ".dpr, .dpk, .bpg, .lpi, .lpk or .lpg";

// Whether the file is a project or a project group (kProjectFileKinds), as the host opens it.
bool IsProjectFile(const std::string& fileName);

// --project's value; a UsageError for a file that is no project (a unit given there would be
// read as a project and its list searched).
std::optional<std::string> ProjectOption(const ParsedArgs& args);

// A search path option's value (--library-path, --browsing-path): as given, or for "@FILE"
// the entries FILE holds, separated by ';' or line breaks, blank ones left out, joined by
// ';'. Only a leading '@' reads a file: a folder whose name begins with one is given as
// "./@x", or with its full path. rtl::EFileReadError, naming the option, for a FILE that
// cannot be read.
std::optional<std::string> SearchPathOption(const ParsedArgs& args, const std::string& option);

// --threads' value: how many threads the search may read folders on, in place of the
// setting SearchThreads; a UsageError for anything but a whole number from 1 up.
std::optional<int> ThreadsOption(const ParsedArgs& args);

// --answer's values in order, as the answers they stand for (AnswerOf); a UsageError for a
// word that is none.
std::deque<int> AnswerOptions(const ParsedArgs& args);

} // namespace tolvane
