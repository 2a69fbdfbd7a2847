#include "BuildCommands.h"

#include "VantorBuild.h"
#include "rtl/FileText.h"
#include "rtl/LineBreaks.h"
#include "scanner/uPasParser.h"
#include "scanner/uUsesParser.h"

#include <limits>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using tolvane::ParsedArgs;
using tolvane::UsageError;

// The text of the one FILE operand: as an edit buffer holds it, or its bytes with --raw.
std::string SourceText(const ParsedArgs& args) {
  if (args.Operands().size() != 1) throw UsageError("expected one FILE");
  std::string bytes = rtl::ReadFileBytes(args.Operands()[0]);
  return args.Has("--raw") ? bytes : rtl::AdjustLineBreaks(bytes);
}

int RunTokens(const ParsedArgs& args, std::ostream& out) {
  const std::string text = SourceText(args);
  const bool json = args.Has("--json");
  TPasParser parser;
  parser.SetText(text);
  do {
    parser.ScanNext();
    const TPasToken& t = parser.Token();
    if (json)
      out << "{\"pos\":" << t.Position() << ",\"len\":" << t.Length() << ",\"kind\":\"" << TokenKindName(t.Kind())
          << "\",\"ordinal\":" << static_cast<int>(t.Kind()) << "}\n";
    else
      out << t.Position() << '\t' << t.Length() << '\t' << TokenKindName(t.Kind()) << '\n';
  } while (parser.Token().Kind() != tkEndOfText);
  return 0;
}

void WriteListEnd(std::ostream& out, const std::string& text, std::int32_t usesStart, bool acceptInClauses) {
  if (usesStart < 0) {
    out << "null";
    return;
  }
  std::int32_t position = usesStart;
  const bool ok = LocateUsesListEnd(position, text, acceptInClauses);
  out << "{\"ok\":" << (ok ? "true" : "false") << ",\"pos\":" << position << "}";
}

int RunUses(const ParsedArgs& args, std::ostream& out) {
  const auto at = args.Integer("--at", 0, std::numeric_limits<std::int32_t>::max());
  const auto unit = args.Value("--unit");
  if (unit && unit->empty()) throw UsageError("--unit needs a unit name");
  const std::string text = SourceText(args);

  std::int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses, headingEnd, projectUses;
  LocateUnitUsesClauses(text, interfaceEnd, interfaceUses, implementationEnd, implementationUses);
  LocateProjectUsesClause(text, headingEnd, projectUses);

  out << "{\"interfaceEnd\":" << interfaceEnd << ",\"interfaceUses\":" << interfaceUses
      << ",\"implementationEnd\":" << implementationEnd << ",\"implementationUses\":" << implementationUses
      << ",\"headingEnd\":" << headingEnd << ",\"projectUses\":" << projectUses;
  out << ",\"interfaceListEnd\":";
  WriteListEnd(out, text, interfaceUses, false);
  out << ",\"implementationListEnd\":";
  WriteListEnd(out, text, implementationUses, false);
  out << ",\"projectListEnd\":";
  WriteListEnd(out, text, projectUses, true);
  if (at) out << ",\"inInterface\":" << (IsInInterfacePart(text, static_cast<std::int32_t>(*at)) ? "true" : "false");
  if (unit) {
    std::int32_t clause = 0, entryEnd = -1;
    const std::int32_t position = LocateUnitInUses(text, *unit, clause);
    if (position >= 0) LocateUsesEntryEnd(text, position, entryEnd);
    out << ",\"unit\":{\"pos\":" << position << ",\"clause\":" << clause << ",\"entryEnd\":" << entryEnd << "}";
  }
  out << "}\n";
  return 0;
}

} // namespace

tolvane::CommandTable ScannerCommands() {
  return {
    {"tokens", "list the tokens of a Pascal file",
     "Usage: tolvane tokens [--raw] [--json] FILE\n"
     "\n"
     "Prints one line per token up to and including tkEndOfText: position, a tab, length,\n"
     "a tab and the kind's name. Positions are byte offsets into the file's text with its\n"
     "line breaks written as CR LF, as an edit buffer holds it.\n"
     "\n"
     "  --raw    scan the file's bytes unchanged\n"
     "  --json   one JSON object per line: {\"pos\":0,\"len\":1,\"kind\":\"tkIdentifier\",\"ordinal\":52}\n",
     {{"--raw"}, {"--json"}},
     RunTokens},
    {"uses", "locate the uses clauses of a Pascal file",
     "Usage: tolvane uses [--raw] [--at POS] [--unit NAME] FILE\n"
     "\n"
     "Prints one JSON object: where the interface and implementation parts and their uses\n"
     "clauses begin, the heading and uses clause of a program, and where each uses list\n"
     "ends ({\"ok\":true,\"pos\":N}, or null where there is no such clause). Positions are\n"
     "byte offsets into the same text as 'tolvane tokens' uses.\n"
     "\n"
     "  --raw        use the file's bytes unchanged\n"
     "  --at POS     also tell whether POS lies in the interface part (\"inInterface\")\n"
     "  --unit NAME  also tell where the unit NAME stands in the first two uses clauses\n"
     "               (\"unit\":{\"pos\":P,\"clause\":C,\"entryEnd\":E}, -1 where not found)\n",
     {{"--raw"}, {"--at", true}, {"--unit", true}},
     RunUses},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
