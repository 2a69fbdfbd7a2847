/*
 * Moves entries out of randomly built implementation uses lists into the interface list and checks
 * that nothing else is lost and that each list stays well formed under every setting of the
 * conditional symbols. RandomUnit writes the clause; Compiled and ListsAreValid act as a small
 * conditional compiler that judges the text before and after the move. MoveMismatch compares the
 * tokens. A second test holds a fixed list from which the move must be refused, and follows the
 * offer of the clipboard.
 */
#include "MoveCheck.h"
#include "ScriptedUser.h"
#include "TempFolder.h"
#include "TextFixtures.h"

#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"
#include "usesedit/uAddUnitHelper.h"
#include "vcl/Clipboard.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

namespace vantor {

using namespace pascal;

namespace {

constexpr bool kNewer = kBuild.dottedUnitNames;

// Random uses lists in the shapes that real units use: plain entries, conditional blocks
// whose entries carry their comma behind them, blocks that continue the entry before them
// with a comma in front, and two-way blocks; comments and line breaks anywhere between.
class RandomUnit {
public:
  // The seed alone decides the clause, so a failing seed can be run again by itself with the same
  // build.
  explicit RandomUnit(unsigned seed) : FRandom(seed) {}

  // Every plain entry but the first writes its comma before itself, and blocks bring their own
  // commas. A block with commas behind is always followed by a name and one with commas in front
  // always follows a name, so the list is valid whichever branches are compiled, as in "uses U1,
  // {$IFNDEF X}U2,{$ENDIF} U3{$IFDEF Y},U4{$ENDIF};".
  std::string Clause() {
    const int plain = Pick(1, 4);
    std::string clause = "uses";
    for (int i = 0; i < plain; ++i) {
      if (i > 0) clause += "," + Gap();
      else clause += Gap(true);
      if (Pick(0, 3) == 0) clause += TrailingCommaBlock() + Gap();
      clause += Name();
      if (Pick(0, 4) == 0) clause += Gap() + LeadingCommaBlock();
    }
    return clause + Gap() + ";";
  }

private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }
  std::string Symbol() { return Pick(0, 1) == 0 ? "X" : "Y"; }
  // The counter makes each name unique within the clause and different from SysUtils, so the
  // helper cannot find another entry of the same name or refuse it as used already.
  std::string Name() {
    std::string name = "U" + std::to_string(FNext++);
    if (kNewer && Pick(0, 5) == 0) name = "Ns.Sub" + name;
    return name;
  }
  // With needed set, the gap has to part the keyword "uses" from the name after it, so the include
  // directive and the empty gap are out of reach. The line comment brings its own line break, or
  // it would swallow what follows.
  std::string Gap(bool needed = false) {
    static const char* const kGaps[] = {" ", "\r\n  ", " {c} ", "(* c *)", " // note\r\n  ", "{$I inc.inc}", ""};
    std::string gap = kGaps[Pick(needed ? 0 : 0, needed ? 4 : 6)];
    if (needed && (gap.empty() || gap == "(* c *)")) gap = " ";
    return gap;
  }
  std::string TrailingCommaBlock() {
    // One time in three a two-way block, which gives one entry in either branch; otherwise one or
    // two entries that vanish when the symbol is defined.
    if (Pick(0, 2) == 0)
      return "{$IFDEF " + Symbol() + "}" + Gap() + Name() + "," + Gap() + "{$ELSE}" + Gap() + Name() + "," + Gap() +
             "{$ENDIF}";
    std::string block = "{$IFNDEF " + Symbol() + "}";
    for (int i = Pick(1, 2); i > 0; --i) block += Gap() + Name() + "," + Gap();
    return block + "{$ENDIF}";
  }
  std::string LeadingCommaBlock() {
    std::string block = "{$IFDEF " + Symbol() + "}";
    for (int i = Pick(1, 2); i > 0; --i) block += "," + Gap() + Name();
    return block + "{$ENDIF}";
  }

  std::mt19937 FRandom;
  int FNext = 1;
};

// The code tokens that the compiler sees when the symbols are defined as given.
std::vector<std::pair<TTokenKind, std::string>> Compiled(const std::string& text, const std::map<std::string, bool>& defined) {
  std::vector<std::pair<TTokenKind, std::string>> tokens;
  // The bottom entry stands for the text outside all blocks; it keeps back() and the look at the
  // enclosing level under {$ELSE} valid.
  std::vector<bool> active{true};
  TPasParser parser;
  parser.SetText(text);
  for (parser.ScanAt(0); parser.Token().Kind() != tkEndOfText; parser.ScanNext()) {
    const std::string token = parser.Token().TokenText();
    if (parser.Token().Kind() == tkBraceComment && token.rfind("{$", 0) == 0) {
      // For "{$IFDEF X}" the first blank is at 7, so five characters from 2 give IFDEF, and the
      // symbol is the one character at 8. "{$ELSE}" has no blank and ends at the brace. An include
      // gives "I", which matches no branch below and is skipped.
      const std::string directive = token.substr(2, token.find_first_of(" }") - 2);
      const std::string symbol = token.find(' ') != std::string::npos ? token.substr(token.find(' ') + 1, 1) : "";
      const bool outer = active.back();
      if (directive == "IFDEF") active.push_back(outer && defined.at(symbol));
      else if (directive == "IFNDEF") active.push_back(outer && !defined.at(symbol));
      else if (directive == "ELSE") active.back() = active[active.size() - 2] && !active.back();
      else if (directive == "ENDIF") active.pop_back();
      continue;
    }
    if (!parser.IsFiller() && active.back()) tokens.emplace_back(parser.Token().Kind(), token);
  }
  return tokens;
}

// Whether every uses clause that the compiler sees is a well-formed list.
bool ListsAreValid(const std::string& text, const std::map<std::string, bool>& defined) {
  const auto tokens = Compiled(text, defined);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].first != tkUses) continue;
    // Name and comma must alternate until the semicolon: "uses A,;" fails because a name is still
    // due, and a text that ends before the semicolon fails too. A text without a uses clause
    // passes.
    bool expectName = true;
    for (++i;; ++i) {
      if (i >= tokens.size()) return false;
      const TTokenKind kind = tokens[i].first;
      if (expectName) {
        if (kind != tkIdentifier) return false;
        while (i + 2 < tokens.size() && tokens[i + 1].first == tkDot && tokens[i + 2].first == tkIdentifier) i += 2;
        expectName = false;
      } else if (kind == tkComma) {
        expectName = true;
      } else {
        if (kind != tkSemicolon) return false;
        break;
      }
    }
  }
  return true;
}

bool ValidInEveryBranch(const std::string& text) {
  for (bool x : {false, true})
    for (bool y : {false, true})
      if (!ListsAreValid(text, {{"X", x}, {"Y", y}})) return false;
  return true;
}

TEST(RandomMoves, KeepEveryTokenButTheNameAndOneCommaAndEveryBranchValid) {
  // Confirms the move and declines the clipboard.
  ScriptedUser user;
  user.OnBox = [](const vcl::TMessageBoxRequest& request) {
    return (request.Flags & vcl::MB_TYPEMASK) == vcl::MB_YESNOCANCEL ? vcl::IDYES : vcl::IDNO;
  };
  TempFolder folder;
  int moved = 0, refused = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    RandomUnit unit(seed);
    const std::string text = "unit U;\r\ninterface\r\nuses SysUtils;\r\nimplementation\r\n" + unit.Clause() +
                             "\r\nend.\r\n";
    // Checks the generator first, so that an invalid branch found after the move is the move's
    // doing.
    ASSERT_TRUE(ValidInEveryBranch(text)) << text;
    std::int32_t ie, iu, me, mu;
    LocateUnitUsesClauses(text, ie, iu, me, mu);
    const std::vector<TUsesListUnit> units = LocateUsesListUnits(kDialect, text, mu, false);
    ASSERT_FALSE(units.empty()) << text;
    // The seed also picks the entry, which spreads the moves over first, middle and last ones:
    // seed 7 with three entries takes index 1, the second.
    const std::int32_t entry = units[seed % units.size()].position;
    const std::string name = units[seed % units.size()].name;

    const std::string file = folder.Write("U" + std::to_string(seed) + ".pas", text);
    host::Ide ide(kDialect);
    ide.OpenFile(file);
    host::TextDocument& document = ide.Buffer(file).Document();
    TAddUnitHelper().AddUnit(name, upInterface);
    // An unchanged text counts as a refusal, allowed only where the text has a directive.
    if (document.Text() == text) {
      ++refused;
      EXPECT_NE(text.find("{$"), std::string::npos) << "a list without directives is always moved from:\n" << text;
      continue;
    }
    ++moved;
    EXPECT_EQ(MoveMismatch(text, document.Text(), entry, name, true), "") << name << " from\n" << text << "\ngave\n"
                                                                           << document.Text();
    EXPECT_TRUE(ValidInEveryBranch(document.Text())) << name << " from\n" << text << "\ngave\n" << document.Text();
    // The removal and the addition are one undo step each.
    EXPECT_EQ(document.UndoCount(), 2u);
  }
  // Keeps the test from passing when most of the moves are refused and so never checked.
  EXPECT_GT(moved, 200) << refused << " refused";
}

TEST(RandomMoves, ARefusedMoveOffersTheClipboardAndChangesNothing) {
  TempFolder folder;
  // No single comma can go with StrUtils. Without the one behind Classes, the list ends in "Unix,"
  // when UNIX is defined; without the one behind Unix, it ends in "Classes," when UNIX is not
  // defined.
  const std::string text = "unit U;\r\ninterface\r\nuses SysUtils;\r\nimplementation\r\n"
                           "uses Classes, {$IFDEF UNIX} Unix, {$ENDIF} StrUtils;\r\nend.\r\n";
  const std::string file = folder.Write("U.pas", text);
  host::Ide ide(kDialect);
  ide.OpenFile(file);
  ScriptedUser user;
  user.Answer = vcl::IDYES;
  vcl::Clipboard().SetAsText("");
  TAddUnitHelper().AddUnit("StrUtils", upInterface);
  host::TextDocument& document = ide.Buffer(file).Document();
  EXPECT_EQ(document.Text(), text);
  // The equal text alone would not rule out a removal that a second edit had put back.
  EXPECT_FALSE(document.CanUndo());
  // The first question is whether to move the unit, the second offers the clipboard; Yes to both
  // leaves the name there.
  ASSERT_EQ(user.Asked.size(), 2u);
  EXPECT_EQ(user.Asked[1].Text.rfind("Could not add the selected unit", 0), 0u) << user.Asked[1].Text;
  EXPECT_EQ(vcl::Clipboard().AsText(), "StrUtils");
}

} // namespace
} // namespace vantor
