/*
 * Runs the outline over short sources picked for awkward directives, comments and strings, and
 * leaves the comparison with the searches to CheckUsesOutline. A second test asks one outline
 * directly, with positions worked out from the text, so it does not lean on the searches being
 * right.
 */
#include "pascal/PascalNames.h"
#include "pascal/uUsesParser.h"

#include "UsesOutlineCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pascal {
namespace {

// Sources whose conditional blocks, include directives, comments and strings could make a
// pass that notes directives on its way see another text than the searches do.
const std::vector<std::string> kSources = {
    "unit A;\r\ninterface\r\n{$IFDEF MSWINDOWS}\r\nuses Windows, {$IFNDEF FPC} Messages, {$ENDIF} "
    "SysUtils;\r\n{$ELSE}\r\n"
    "uses Unix;\r\n{$ENDIF}\r\nimplementation\r\n{$IF Defined(X)}uses Classes;{$IFEND}\r\nend.\r\n",
    "unit B;\r\ninterface\r\nuses (*$IFDEF A*) Alpha, (*$ELSE*) Beta, (*$ENDIF*) Gamma;\r\n{$i defs.inc}\r\n"
    "{$INCLUDE 'more.inc'}\r\nimplementation\r\n{$ifdef a}{$elseif b}{$else}uses SysUtils{$endif};\r\nend.\r\n",
    "unit C;\r\ninterface\r\nconst S = '{$IFDEF X}'; // {$IFDEF Y}\r\n{ {$IFDEF Z} }\r\nuses A{$IFDEF Q}, "
    "B{$ENDIF};\r\n"
    "implementation\r\n{$IFDEF W}\r\nend.\r\n",
    "unit D;\r\ninterface\r\n{$IFDEF A}\r\nuses X;\r\n{$ELSE}\r\nuses Y;\r\n{$ENDIF}\r\nimplementation\r\nuses "
    "Z;\r\nend.\r\n",
    "uses First, Second;\r\nbegin\r\nend.\r\n",
    "program P;\r\n{$IFDEF A}uses A in 'a.pas', B;{$ENDIF}\r\nbegin end.\r\n",
    "unit E;\r\ninterface\r\nuses A, B\r\nimplementation\r\nuses C, A;\r\nuses D;\r\nend.\r\n",
    "implementation\r\nunit F;\r\ninterface\r\nuses A;\r\nimplementation\r\nuses B;\r\n{$IFDEF OPEN",
    "\xEF\xBB\xBFunit G;\r\ninterface\r\n{$IF A}{$IF B}uses \xC3\xA4"
    "A, A;{$ELSEIF C}{$ENDIF}{$ENDIF}\r\nimplementation\r\n"
    "(*$IFOPT R+*)uses A;(*$ENDIF*)\r\nend.\r\n",
    "",
    "unit H; interface implementation",
};

TEST(UsesOutline, AnswersAsTheSearchesDoInAnyOrderOfQuestions) {
  for (const std::string& text : kSources) {
    SCOPED_TRACE(text);
    // Names that occur in some sources and not in others, so that hits and misses are both
    // compared; "Alpha.Beta" is in no source and has to be missed throughout.
    CheckUsesOutline(kDottedNames, text, {"A", "X", "SysUtils", "Windows", "Second", "C", "Z", "Alpha.Beta"});
    CheckUsesOutline(kPlainNames, text, {"A", "Gamma", "Unix", "Y", "B"});
  }
}

// A position the pass has gone beyond, and one it has not reached, in the same outline.
TEST(UsesOutline, TellsTheBlockOfAUsesListAfterThePassStoppedAtItsKeyword) {
  // Two nested blocks: the list of B opens inside {$IFDEF X} and holds a block of its own with an
  // {$ELSE}.
  const std::string text = "unit U;\r\ninterface\r\nuses A;\r\nimplementation\r\n{$IFDEF X}\r\nuses B {$IFDEF Y}, C "
                           "{$ELSE}, D{$ENDIF};\r\n{$ENDIF}\r\nend.\r\n";
  TUsesOutline outline(kDottedNames, text);
  std::int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses;
  // Asked first on purpose: it takes the outline's pass up to the second uses, and the questions
  // below then lie beyond that point.
  outline.LocateUnitUsesClauses(interfaceEnd, interfaceUses, implementationEnd, implementationUses);
  // The semicolon that closes the list of B. The inner block has ended before it, so the block
  // still open there is the outer one.
  const auto listEnd = static_cast<std::int32_t>(text.find(';', text.find("D{$ENDIF}")));
  EXPECT_EQ(outline.ConditionalBlockAt(listEnd), static_cast<std::int32_t>(text.find("{$IFDEF X}")));
  // Behind the {$ELSE} the two answers part: the block is named by its opening {$IFDEF Y}, the
  // branch by the {$ELSE} that started it.
  EXPECT_EQ(outline.ConditionalBlockAt(static_cast<std::int32_t>(text.find(", D"))),
            static_cast<std::int32_t>(text.find("{$IFDEF Y}")));
  EXPECT_EQ(outline.ConditionalBranchAt(static_cast<std::int32_t>(text.find(", D"))),
            static_cast<std::int32_t>(text.find("{$ELSE}")));
  // With both blocks closed, the end of the text lies in none, which is -1.
  EXPECT_EQ(outline.ConditionalBlockAt(static_cast<std::int32_t>(text.size())), -1);
}

} // namespace
} // namespace pascal
