#include "AddUnits.h"
#include "BuildCommands.h"
#include "CommandLineUser.h"
#include "CommandSession.h"
#include "CommonOptions.h"
#include "SearchCommands.h"
#include "ProjectNotices.h"
#include "SettingsCheck.h"
#include "UnifiedDiff.h"

#include "host/EditBuffer.h"
#include "host/EditView.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "pascal/PascalNames.h"
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"
#include "rtl/Exceptions.h"
#include "rtl/FileLock.h"
#include "rtl/FileText.h"
#include "rtl/Paths.h"
#include "rtl/TextCase.h"
#include "usesedit/uAddUnitHelper.h"
#include "vcl/Dialogs.h"

#include <deque>
#include <optional>
#include <iostream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor::inline VANTOR_BUILD_NS {

using namespace pascal;

namespace {

using tolvane::ParsedArgs;
using tolvane::UsageError;

void PlaceCursor(host::EditView& view, const std::string& text) {
  const std::size_t colon = text.find(':');
  int line = 0, column = 0;
  try {
    std::size_t used = 0;
    line = std::stoi(text.substr(0, colon), &used);
    if (used != colon || colon == std::string::npos) throw std::invalid_argument(text);
    column = std::stoi(text.substr(colon + 1), &used);
    if (used != text.size() - colon - 1) throw std::invalid_argument(text);
  } catch (const std::exception&) {
    throw UsageError("--cursor needs LINE:COL, not '" + text + "'");
  }
  if (line < 1 || column < 1) throw UsageError("--cursor needs a line and a column from 1, not '" + text + "'");
  view.SetCursorPos({column, line});
}

// Why the entry (an operand, or what the Add Unit dialog gave back) is refused: its unit
// is no name that the uses lists can hold.
std::string NotAUnitNameText(const std::string& entry, const std::string& unit, const std::string& why) {
  // A name the scanner reads as a keyword can be added, but never found in a uses list again.
  if (IsUnitName(kDialect, unit))
    return "'" + entry + "' is not a unit name Tolvane can keep track of: " + why +
           " (like index, name, read or Int64)";
  return "'" + entry + "' is not a unit name: " + why;
}

// --part's value, or a prefix that stands for one of them alone (impl, int, p).
std::optional<TUsesPart> PartOption(const ParsedArgs& args) {
  const auto value = args.Value("--part");
  if (!value) return std::nullopt;
  static const std::pair<const char*, TUsesPart> kParts[] = {
      {"interface", upInterface}, {"implementation", upImplementation}, {"program", upProgram}};
  std::optional<TUsesPart> part;
  int matches = 0;
  for (const auto& [name, which] : kParts) {
    if (!value->empty() && std::string(name).rfind(rtl::LowerCase(*value), 0) == 0) {
      part = which;
      ++matches;
    }
  }
  if (matches != 1)
    throw UsageError("--part takes interface, implementation or program (or a prefix of one), not '" + *value + "'");
  return part;
}

// The directive's first line, cut short at a character boundary.
std::string DirectiveText(const std::string& text, std::int32_t directive) {
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(directive);
  std::string opening = parser.Token().TokenText();
  if (opening.size() > 60) {
    std::size_t cut = 60;
    while (cut > 0 && (static_cast<unsigned char>(opening[cut]) & 0xC0) == 0x80) --cut;
    opening = opening.substr(0, cut) + "...";
  }
  return opening;
}

// A conditional block of the document, as the user finds it in the file: its opening
// directive and line, and the {$ELSE} branch, where that is not the first.
std::string BlockDescription(const host::TextDocument& document, std::int32_t opening, std::int32_t branch) {
  const std::string& text = document.Text();
  std::string description = "the conditional block " + DirectiveText(text, opening) + " of line " +
                            std::to_string(document.OffsetToCharPos(opening).Line);
  if (branch != opening)
    description = "the " + DirectiveText(text, branch) + " branch (line " +
                  std::to_string(document.OffsetToCharPos(branch).Line) + ") of " + description;
  return description;
}

// A unit added inside a conditional block does not take part in every compilation the way
// a plain entry does; the user is told, of the block the edit's own pass found.
void TellConditionalBlocks(const std::string& unit, const host::TextDocument& document, const TAddUnitReport& report) {
  if (report.insertedAt >= 0 && report.blockOpening >= 0)
    std::cerr << "tolvane: " << unit << " was added inside "
              << BlockDescription(document, report.blockOpening, report.blockBranch)
              << ": it will not be used when the condition is false\n";
}

// Why a move was refused, as far as the command line can tell it: nothing was written, so
// the document holds the text the move was refused for.
void TellRefusedMove(const std::string& unit, const host::TextDocument& document) {
  const std::string& text = document.Text();
  std::int32_t clause = 0;
  const std::int32_t entry = LocateUnitInUses(kDialect, text, unit, clause);
  if (entry >= 0 && ConditionalBlockAt(text, entry) >= 0) {
    std::cerr << "tolvane: " << unit << " was not moved: it is used only inside "
              << BlockDescription(document, ConditionalBlockAt(text, entry), ConditionalBranchAt(text, entry))
              << "; in the interface list it would be used whatever the condition, where it may not even exist\n";
    return;
  }
  std::cerr << "tolvane: " << unit << " was not moved: taking it out of the implementation list would leave a branch "
               "of the conditional compilation without it, or with a broken list; nothing changed\n";
}

} // namespace

int AddUnits(const ParsedArgs& args, std::ostream& out, const TUnitFinding* finding) {
  if (args.Operands().size() < 2) throw UsageError("expected FILE and at least one UNIT");
  const auto margin = args.Integer("--margin", 1, std::numeric_limits<std::int32_t>::max());
  std::deque<int> answers = tolvane::AnswerOptions(args);
  const std::optional<TUsesPart> partOption = PartOption(args);
  // What the units are added from: a unit name or a file name each, with the text typed for
  // it where the search found nothing and the dialog gave that text back.
  std::vector<std::string> entries;
  std::vector<std::optional<std::string>> typedUnfound;
  if (finding == nullptr)
    for (std::size_t i = 1; i < args.Operands().size(); ++i) {
      const std::string& operand = args.Operands()[i];
      // Refused before FILE is touched.
      if (const TEntryUnit named = UnitOfEntry(operand); !named.why.empty())
        throw UsageError(NotAUnitNameText(operand, named.unit, named.why));
      entries.push_back(operand);
      typedUnfound.emplace_back();
    }

  host::IdeOptions options;
  if (margin) options.RightMargin = static_cast<std::int32_t>(*margin);
  host::Ide ide(kDialect, options);
  const std::string& fileName = args.Operands()[0];
  if (finding != nullptr) {
    // The dialog's search reads the IDE's configuration, the active project among it.
    if (const auto path = tolvane::SearchPathOption(args, "--library-path")) ide.SetEnvironmentOption("LibraryPath", *path);
    if (const auto path = tolvane::SearchPathOption(args, "--browsing-path")) ide.SetEnvironmentOption("BrowsingPath", *path);
    if (const auto project = tolvane::ProjectOption(args)) ide.OpenFile(*project, false);
    TellProjectNotices(ide, std::cerr);
  }
  if (fileName == "-") throw UsageError("add-unit writes FILE back, so it cannot edit standard input ('-')");
  // A file that cannot be read (missing, a device, a folder) says so before anything else is
  // tried with it.
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) (void)rtl::ReadFileBytes(fileName);
  // The IDE started without the settings it could not read: the search's library path and
  // extensions, or the right margin that --margin does not replace.
  bool problemTold = false;
  if (finding != nullptr) problemTold = TellUnreadableSettings("the search runs without it");
  else if (!margin) problemTold = TellUnreadableSettings("the IDE takes the default right margin");
  // Other tolvane processes wait from this read to the write; an editor that changes the
  // file meanwhile is caught when the file is saved.
  std::optional<rtl::TFileLock> lock;
  if (!args.Has("--dry-run"))
    lock.emplace(fileName, false, [&fileName] {
      std::cerr << "tolvane: waiting for another tolvane to finish with " << fileName << '\n';
    });
  ide.OpenFile(fileName);
  host::TEditBuffer& buffer = ide.Buffer(fileName);
  host::TextDocument& document = buffer.Document();
  // The file's bytes as they were, for the diff alone.
  const std::string before = args.Has("--diff") ? document.FileBytes() : std::string();
  PlaceCursor(*buffer.View(), args.Value("--cursor").value_or("1:1"));

  tolvane::CommandLineUser user(std::move(answers));
  tolvane::TCommandSession session(user, &out);
  TAddUnitHelper helper;
  TUsesPart part = helper.GetCursorPart();
  // A program has its single clause, whatever part is asked for.
  if (partOption && (part != upProgram || *partOption == upProgram)) part = *partOption;

  bool allAdded = true;
  if (finding != nullptr)
    for (std::size_t i = 1; i < args.Operands().size(); ++i) {
      const std::string& typed = args.Operands()[i];
      // A file name stands for its unit, which the dialog lists: StrUtils.pp is typed as
      // StrUtils, which completes to the spelling of the file found.
      const TFoundUnits found = finding->find(UnitNameOfFile(typed), part);
      if (found.entries.empty()) allAdded = false;
      if (found.problemTold) problemTold = true;
      for (const std::string& entry : found.entries) {
        // Where nothing was found, the edit box holds the keys typed in the letter case of
        // the names that completed them on the way (strUTILS for STRUTILS after strings):
        // what is added is UNIT as typed, as the user is told.
        entries.push_back(found.asTyped ? typed : entry);
        typedUnfound.push_back(found.asTyped ? std::optional(typed) : std::nullopt);
      }
    }

  // The undo steps before the unit being added: what is taken back.
  std::size_t steps = document.UndoCount();
  std::size_t next = 0;
  helper.AddUnits(entries, part, [&](const TAddUnitReport& report) {
    const std::size_t index = next++;
    const std::string& unit = report.unit;
    if (report.outcome == TAddOutcome::Added || report.outcome == TAddOutcome::Moved) {
      TellConditionalBlocks(unit, document, report);
      // A name that no search found may be mistyped: it is in the file now, and the user
      // is told so.
      if (typedUnfound[index] && report.outcome == TAddOutcome::Added) {
        std::cerr << "tolvane: nothing found for '" << *typedUnfound[index] << "'; added as typed\n";
        problemTold = true;
      }
    } else {
      allAdded = false;
      // What the dialog gives back is a unit name as any other: one the uses lists cannot
      // keep is refused, and the others are added.
      if (report.outcome == TAddOutcome::NotAUnitName)
        std::cerr << "tolvane: " << NotAUnitNameText(entries[index], unit, report.why) << '\n';
      if (report.outcome == TAddOutcome::AlreadyUsed) std::cerr << "tolvane: " << report.why << '\n';
      // A unit that was not added leaves nothing behind, such as its removal from the
      // implementation part: there is no editor here in which the user could undo it.
      if (report.outcome == TAddOutcome::MoveRefused) TellRefusedMove(unit, document);
      if (report.outcome == TAddOutcome::NotAddedAfterMove) {
        while (document.UndoCount() > steps) document.Undo();
        std::cerr << "tolvane: " << unit << " was not added; its removal from the implementation part is taken back\n";
      }
    }
    steps = document.UndoCount();
  });

  // Saved before anything more is printed: a reader that stops reading must not cost the edit.
  if (!args.Has("--dry-run")) document.Save();
  if (args.Has("--diff")) out << tolvane::UnifiedDiff(before, document.FileBytes(), fileName);
  return allAdded && !problemTold ? 0 : 1;
}

namespace {

int RunAddUnit(const ParsedArgs& args, std::ostream& out) {
  if (args.Has("--find")) return RunAddUnitFind(args, out);
  for (const char* option : {"--project", "--library-path", "--browsing-path", "--threads"})
    if (args.Has(option)) throw UsageError(std::string(option) + " goes with --find");
  return AddUnits(args, out, nullptr);
}

} // namespace

tolvane::CommandTable EditCommands() {
  return {
      {"add-unit", "add unit names to the uses clause of a Pascal file",
       {"FILE UNIT..."},
       "Adds each UNIT in order to FILE's uses clauses as the Add Unit command does: a unit\n"
       "used already is refused, a unit used in the implementation part is offered to move.\n"
       "A UNIT is a unit name (System.SysUtils with --build 90) or a file name, whose folder\n"
       "and unit extension (.pas, .pp, .dcu or .ppu, any case) are dropped; anything else is\n"
       "refused before FILE is touched. A unit that is refused or not added does not stop the others, and leaves\n"
       "FILE as it was before that unit; Cancel stops. A unit added inside a conditional\n"
       "block ({$IFDEF} up to {$ENDIF}) is told on standard error; one used only inside a\n"
       "block is not moved out of it, where every branch would use it, and that is told.\n"
       "\n"
       "FILE is written back, in its own line break style, when something changed; other\n"
       "tolvane processes wait meanwhile, and a FILE that another program changed since it\n"
       "was read is not overwritten.\n",
       {{"--part", true, "interface|implementation|program",
         "interface, implementation or program, or a prefix of one (impl);\n"
         "default: where the cursor stands. A file whose heading is program\n"
         "or library, whatever its name (.dpr, .lpr, .pp), is a program and\n"
         "has its single clause"},
        {"--cursor", true, "L:C", "the editor's cursor, line and column from 1 (default 1:1)"},
        {"--margin", true, "N", "the editor's right margin (default: the IDE's RightMargin,\n"
                                 "80 unless 'tolvane env' stored another)"},
        {"--answer", true, "yes|no|cancel",
         "the answer to the next question (any case); the questions left are\n"
         "asked on the terminal, or answered no without one",
         true},
        {"--dry-run", false, "", "do not write FILE"},
        {"--diff", false, "", "print a unified diff of the change"},
        {"--find", false, "", "type each UNIT (a file name as its unit) as a user types it into\n"
                              "the Add Unit dialog, all over one search of .pas, .pp, .dcu and\n"
                              ".ppu files, and add what its OK gives back: the unit it completes\n"
                              "or selects, else UNIT as typed, which is told (nothing found for\n"
                              "'UNIT'; added as typed); see find-unit for the search"},
        {"--project", true, "FILE", "with --find: the active project (.dpr, .dpk, .bpg, .lpi, .lpk\n"
                                    "or .lpg)"},
        {"--library-path", true, "PATH", "with --find: in place of the environment's LibraryPath; @FILE reads\n"
                                             "the folders from FILE, as for find-unit"},
        {"--browsing-path", true, "PATH", "with --find: in place of the environment's BrowsingPath; @FILE as\n"
                                              "for --library-path"},
        {"--threads", true, "N", "with --find: how many threads the search reads folders on, 1 or\n"
                                 "more, in place of the setting SearchThreads"}},
       RunAddUnit,
       "A unit name offered for the clipboard is printed on standard output. Settings that\n"
       "cannot be read (RightMargin, unless --margin is given; with --find everything the\n"
       "search reads) are told, and the units are added without them.\n"
       "\n"
       "Exit status: 0 when every unit was added, 1 when one was not or a problem was told (a\n"
       "name no search found added as typed, a folder the search could not read, settings that\n"
       "cannot be read), 2 for a usage error or a FILE that cannot be read, 3 when FILE cannot\n"
       "be written (it is left as it was).\n"},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
