/*
 * Feeds small Pascal sources to the declaration reader and checks which names it reports, with
 * what kind and on which line. Texts held in memory go through ReadUnitDeclarations, some of them
 * from a table whose rows one parameterized test wraps into a whole unit; the include tests write
 * real files to a temporary folder and go through ReadUnitFile. Listed turns a result into plain
 * strings, so one comparison covers names, kinds, lines and order, and a mismatch prints readably.
 */
#include "declarations/UnitDeclarations.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace declarations;

namespace {

// "Name kind line" of each declaration, in order.
std::vector<std::string> Listed(const TUnitDeclarations& unit) {
  std::vector<std::string> listed;
  // The source of a declaration is left out of the string, so a test with include files has to
  // check it separately.
  for (const TDeclaration& d : unit.Declarations)
    listed.push_back(d.Name + " " + DeclarationKindName(d.Kind) + " " + std::to_string(d.Line));
  return listed;
}

struct TCase {
  const char* What;
  const char* Interface; // the text between "interface" and "implementation"
  std::vector<std::string> Expected;
};

class UnitDeclarationsCases : public testing::TestWithParam<TCase> {};

// Hidden and Foo come after the implementation keyword and stand in no Expected list, so each row
// also checks that reading stops at that keyword.
TEST_P(UnitDeclarationsCases, DeclaresWhatTheInterfaceDeclares) {
  const TCase& c = GetParam();
  // The interface's text starts on line 3.
  const std::string text = std::string("unit Fixture;\ninterface\n") + c.Interface +
                           "\nimplementation\nconst Hidden = 1;\nprocedure Foo; begin end;\nend.\n";
  // The row's words are added because the generated test name carries just its index.
  EXPECT_EQ(Listed(ReadUnitDeclarations(text)), c.Expected) << c.What;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, UnitDeclarationsCases,
    testing::Values(
        TCase{"each kind of section",
              "uses SysUtils, Classes;\n"
              "type TSize = Integer;\n"
              "const MaxSize = 10; Named: TSize = 3;\n"
              "var Count, Total: Integer;\n"
              "threadvar Local: Pointer;\n"
              "resourcestring SNotFound = 'not found';\n"
              "procedure Reset;\n"
              "function Sum(A, B: Integer): Integer;",
              {"TSize type 4", "MaxSize constant 5", "Named constant 5", "Count variable 6", "Total variable 6",
               "Local variable 7", "SNotFound resourcestring 8", "Reset routine 9", "Sum routine 10"}},
        TCase{"members of records, classes, objects and interfaces are not the unit's",
              "type\n"
              "  TPoint = record X, Y: Integer; case Boolean of True: (Z: Byte); end;\n"
              "  TShape = class(TObject)\n"
              "  private FArea: Integer;\n"
              "    type TInner = record Depth: Integer; end;\n"
              "    class var Shapes: Integer;\n"
              "  public class function Make: TShape; procedure Draw(Canvas: Pointer);\n"
              "    property Area: Integer read FArea;\n"
              "  end;\n"
              "  TOld = object Size: Integer; end;\n"
              "  IShape = interface ['{00000000-0000-0000-0000-000000000000}'] procedure Paint; end;\n"
              "  THelper = class helper for TShape procedure Grow; end;\n"
              "var After: Integer;",
              {"TPoint type 4", "TShape type 5", "TOld type 12", "IShape type 13", "THelper type 14",
               "After variable 15"}},
        TCase{"forward classes, metaclasses and method pointers open no body",
              "type\n"
              "  TNode = class;\n"
              "  TNodeClass = class of TNode;\n"
              "  IOwner = interface;\n"
              "  TNotify = procedure(Sender: TObject) of object;\n"
              "  TDerived = class(TNode);\n"
              "  TNode = class Next: TNode; end;\n"
              "const Last = 0;",
              {"TNode type 4", "TNodeClass type 5", "IOwner type 6", "TNotify type 7", "TDerived type 8",
               "TNode type 9", "Last constant 10"}},
        TCase{"both branches of conditional compilation, overloads and external routines",
              "{$IFDEF UNIX}\n"
              "function Handle(A: Integer): Integer; overload;\n"
              "{$ELSE}\n"
              "function Handle(A: Int64): Int64; overload;\n"
              "{$ENDIF}\n"
              "function strlen(P: PChar): SizeInt; cdecl; external 'c' name 'strlen';\n"
              "procedure Later; deprecated 'use Sooner';",
              {"Handle routine 4", "Handle routine 6", "strlen routine 8", "Later routine 9"}},
        TCase{"generic types, in either syntax, and their constraints",
              "type\n"
              "  TList<T: class> = class Items: array of T; end;\n"
              "  generic TStack<T> = class Top: T; end;\n"
              "  TIntStack = specialize TStack<Integer>;\n"
              "  TPair<K, V: record> = record Key: K; end;",
              {"TList type 4", "TStack type 5", "TIntStack type 6", "TPair type 7"}},
        TCase{"parameters, enumeration values and typed constants' fields are not declarations",
              "type TColor = (clRed, clGreen);\n"
              "const Origin: record X, Y: Integer; end = (X: 0; Y: 0);\n"
              "procedure Paint(Color: TColor; var Done: Boolean);\n"
              "var Handler: procedure(Code: Integer); cdecl;\n"
              "  Ready: Boolean;",
              {"TColor type 3", "Origin constant 4", "Paint routine 5", "Handler variable 6", "Ready variable 7"}},
        TCase{"a word that only stands for a directive declares nothing",
              "type TCallback = procedure; extdecl;\n"
              "  TNext = Integer;",
              {"TCallback type 3", "TNext type 4"}}));

// A dotted heading must come back whole, not cut at the first dot. A program gives an empty unit
// name and no declarations, although its constant X would count in a unit's interface.
TEST(UnitDeclarations, ReadsTheDottedHeadingAndNothingOfAProgram) {
  EXPECT_EQ(ReadUnitDeclarations("unit System.Sys.Utils;\ninterface\nimplementation\nend.").Unit, "System.Sys.Utils");
  const TUnitDeclarations program = ReadUnitDeclarations("program P;\nconst X = 1;\nbegin end.");
  EXPECT_TRUE(program.Unit.empty());
  EXPECT_TRUE(program.Declarations.empty());
}

TEST(UnitDeclarations, TakesAnyBytes) {
  std::string bytes;
  // 7919 is odd, so multiplying by it modulo 256 reaches all 256 byte values in every run of 256
  // steps, starting 0, 239, 222. The 4096 bytes hold each value 16 times, in a fixed order, so a
  // failure can be repeated.
  for (int i = 0; i < 4096; ++i)
    bytes += static_cast<char>((i * 7919) % 256);
  // The texts break off inside a class, a name list, a type parameter list and nested parentheses,
  // where a loop waiting for a closing token could run past the end. The explicit length keeps
  // what follows the NUL byte, at which a plain literal would be cut.
  for (const std::string& text :
       {std::string("unit U; interface type T = class"), std::string("unit U; interface var A, "),
        std::string("unit U; interface type T<"), std::string("unit U; interface const X = ((((("),
        std::string("unit U; interface\0type T = Integer;", 34), "unit U; interface " + bytes, bytes})
    ReadUnitDeclarations(text); // ends, and without a fault that the sanitizers would tell
}

TEST(UnitDeclarations, ReadsIncludeFilesWithTheirOwnLines) {
  const TempFolder folder;
  // The two files in inc are not beside the unit, so they are found through the index filled
  // below. The directive in shared.inc names "nested" without its extension and must still reach
  // nested.inc.
  folder.Write("inc/shared.inc", "{ the interface of the unit }\n"
                                 "function IntToText(I: Integer): string;\n"
                                 "{$i nested}\n");
  folder.Write("inc/nested.inc", "\n\nconst Nested = 2;\n");
  const std::string unit = folder.Write("u.pp", "unit U;\ninterface\n{$I shared.inc}\n{$I+}{$i %DATE%}\n"
                                                "{$INCLUDE 'missing.inc'}\nvar After: Integer;\n"
                                                "implementation\n{$i impl.inc}\nend.\n");
  // The index knows impl.inc, but its directive follows the implementation keyword, so NotThere
  // must not be listed.
  folder.Write("u/impl.inc", "var NotThere: Integer;\n");
  TIncludeFiles includes;
  includes.Add(folder.Path() + "/inc/shared.inc");
  includes.Add(folder.Path() + "/inc/nested.inc");
  includes.Add(folder.Path() + "/u/impl.inc");
  const TUnitDeclarations read = ReadUnitFile(unit, &includes);
  EXPECT_EQ(Listed(read), (std::vector<std::string>{"IntToText routine 2", "Nested constant 3", "After variable 6"}));
  // Two sources, shared.inc and nested.inc: neither the unit itself nor impl.inc is among them.
  ASSERT_EQ(read.Sources.size(), 2u);
  // Source is one more than the index into Sources, and 0 stands for the unit's own file; hence
  // the minus one in the next check.
  EXPECT_EQ(read.Declarations[0].Source, 1u);
  EXPECT_EQ(read.Sources[read.Declarations[1].Source - 1], folder.Path() + "/inc/nested.inc");
  EXPECT_EQ(read.Declarations[2].Source, 0u);
}

TEST(UnitDeclarations, AnIncludeFileThatIncludesItselfEnds) {
  const TempFolder folder;
  folder.Write("loop.inc", "const Again = 1;\n{$I loop.inc}\n");
  const std::string unit = folder.Write("u.pas", "unit U;\ninterface\n{$I loop.inc}\nimplementation\nend.\n");
  // The index stays empty, so loop.inc is found by lying beside the unit.
  const TIncludeFiles includes;
  const TUnitDeclarations read = ReadUnitFile(unit, &includes);
  // Each level of nesting adds one Again before it includes the file once more, so the number of
  // declarations is the depth at which the reader stops.
  EXPECT_EQ(read.Declarations.size(), static_cast<std::size_t>(kMaxIncludeDepth));
}

} // namespace
