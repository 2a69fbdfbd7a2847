/*
 * Runs the tool's bash completion script in a real bash and checks what it offers for a half-typed
 * command line. The one test fills a temporary folder with files, then walks a table of word
 * lists. For each row it puts the tool's path in front and passes the words to Complete, which
 * starts bash in that folder and turns the printed replies into a sorted list. The rows share the
 * folder and change nothing in it, so their order does not matter.
 */
#include "TempFolder.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

// Sources the completion script in bash, sets COMP_WORDS and COMP_CWORD as bash does for
// the words (the last one being completed, as typed so far) and calls the completion
// function in the folder; the sorted COMPREPLY.
std::vector<std::string> Complete(const std::string& script, const std::string& folder,
                                  const std::vector<std::string>& words) {
  // Bash cuts "--build=" into "--build" "=" and completes an empty word after it.
  const std::string current = words.back() == "=" ? "" : words.back();
  // The second "bash" becomes $0, so script, folder and current arrive as $1 to $3, and shift 3
  // leaves just the words. For tool, "--build", "=" that gives COMP_CWORD 2, and the function gets
  // an empty current word with "--build" as the one before it.
  std::vector<std::string> argv = {
      "bash", "--norc", "--noprofile", "-c",
      "source \"$1\" && cd \"$2\" && current=$3 && shift 3 && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && "
      "_tolvane \"${COMP_WORDS[0]}\" \"$current\" \"${COMP_WORDS[COMP_CWORD-1]}\" && "
      "printf '%s\\n' \"${COMPREPLY[@]}\"",
      "bash", script, folder, current};
  argv.insert(argv.end(), words.begin(), words.end());
  const ToolResult r = RunProgram(argv);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> reply;
  std::istringstream lines(r.out);
  // With an empty COMPREPLY printf still writes one line break; dropping empty lines turns that
  // into an empty list.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) reply.push_back(line);
  std::sort(reply.begin(), reply.end());
  return reply;
}

using Words = std::vector<std::string>;

TEST(CompletionCli, CompletesCommandsOptionsValuesAndFiles) {
  TempFolder folder;
  // The names test the edges: one holds a space and must come back whole, and one starts with a
  // dash, so it is expected only after "--".
  for (const char* name : {"Alpha.pas", "Alpine.dpr", "My Unit.pas", "-dash.pas"}) folder.Write(name, "");
  std::filesystem::create_directory(folder.Path() + "/Alps");
  struct Row {
    Words words;
    Words expected;
  };
  // The expected lists stand in sorted order, because Complete sorts the replies.
  const Row rows[] = {
      {{""}, {"add-unit", "config", "configure", "declares", "env", "find-project", "find-unit", "help", "lsp",
              "projects-path", "rename-unit", "tokens", "uses"}},
      {{"find-project", "--"}, {"--build", "--help", "--json", "--paths", "--threads"}},
      {{"projects-path", ""}, {"add", "list", "remove"}},
      {{"con"}, {"config", "configure"}},
      {{"-"}, {"--build", "--help", "--version"}},
      {{"--build", ""}, {"60", "90"}},
      {{"--build", "="}, {"60", "90"}},
      {{"--build", "=", "6"}, {"60"}},
      {{"--build", "60", "to"}, {"tokens"}},
      {{"help", "a"}, {"add-unit"}},
      {{"uses", "--l"}, {"--lines"}},
      {{"tokens", "-"}, {"--build", "--help", "--json", "--raw"}},
      {{"tokens", "--build", ""}, {"60", "90"}},
      {{"uses", "--build=60", "--u"}, {"--unit"}},
      {{"add-unit", "Alpha.pas", "--answer", "c"}, {"cancel"}},
      {{"config", "g"}, {"get"}},
      {{"env", ""}, {"get", "list", "set"}},
      {{"env", "set", ""}, {}},
      {{"tokens", "Al"}, {"Alpha.pas", "Alpine.dpr", "Alps"}},
      {{"tokens", "--raw", "My"}, {"My Unit.pas"}},
      {{"add-unit", "Alpha.pas", "Alpi"}, {"Alpine.dpr"}},
      {{"uses", "--", "-d"}, {"-dash.pas"}},
      {{"uses", "--unit", ""}, {}},
      {{"frobnicate", ""}, {}},
  };
  for (const Row& row : rows) {
    Words words = {TOLVANE_TOOL};
    words.insert(words.end(), row.words.begin(), row.words.end());
    std::string typed;
    for (const std::string& word : row.words) typed += " " + word;
    EXPECT_EQ(Complete(TOLVANE_COMPLETION, folder.Path(), words), row.expected) << "tolvane" << typed;
  }
}

} // namespace
