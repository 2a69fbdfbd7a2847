/*
 * Compares the stateful TUsesOutline with the free search functions, which work from the text
 * alone. The answers of the searches are collected first into a TExpected; then three outlines of
 * the same text are asked for them, each in another order. An outline may remember how far it has
 * read, so an answer that depends on earlier questions shows up as a difference in one of the
 * orders.
 */
#include "UsesOutlineCheck.h"

#include "pascal/PascalNames.h"
#include "pascal/uUsesParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace pascal {
namespace {

struct TPlace {
  std::int32_t position;
  bool inInterface;
  std::int32_t block, branch;
};

struct TFound {
  std::int32_t position, clause;
};

// clauses keeps the order of the out parameters of LocateUnitUsesClauses: interface end, interface
// uses, implementation end, implementation uses. found runs parallel to the list of names, index
// by index.
struct TExpected {
  std::vector<TPlace> places;
  std::array<std::int32_t, 4> clauses;
  std::vector<TFound> found; // for each name
};

// The outline comes by plain reference, so the questions of one run share whatever state it has
// built up.
void CheckPlace(TUsesOutline& outline, const TPlace& place) {
  EXPECT_EQ(outline.IsInInterfacePart(place.position), place.inInterface) << "at " << place.position;
  EXPECT_EQ(outline.ConditionalBlockAt(place.position), place.block) << "at " << place.position;
  EXPECT_EQ(outline.ConditionalBranchAt(place.position), place.branch) << "at " << place.position;
}

void CheckClauses(TUsesOutline& outline, const TExpected& expected, const std::vector<std::string>& names) {
  std::array<std::int32_t, 4> clauses{};
  outline.LocateUnitUsesClauses(clauses[0], clauses[1], clauses[2], clauses[3]);
  EXPECT_EQ(clauses, expected.clauses);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Neither a clause number nor -1, so a call that leaves clause unset fails the comparison
    // below.
    std::int32_t clause = -7;
    EXPECT_EQ(outline.LocateUnitInUses(names[i], clause), expected.found[i].position) << names[i];
    EXPECT_EQ(clause, expected.found[i].clause) << names[i];
  }
}

} // namespace

void CheckUsesOutline(TDialect dialect, const std::string& text, const std::vector<std::string>& names,
                      const std::vector<std::int32_t>& positions) {
  std::vector<std::int32_t> ascending = positions;
  if (ascending.empty()) {
    // One more than the length, because the position behind the last character is a valid question
    // too: an empty text is still asked at 0.
    ascending.resize(text.size() + 1);
    std::iota(ascending.begin(), ascending.end(), 0);
  }
  // The runs below walk this order forwards and backwards, so a caller may give its positions
  // unsorted.
  std::sort(ascending.begin(), ascending.end());
  TExpected expected;
  for (const std::int32_t position : ascending)
    expected.places.push_back({position, IsInInterfacePart(text, position), ConditionalBlockAt(text, position),
                               ConditionalBranchAt(text, position)});
  LocateUnitUsesClauses(text, expected.clauses[0], expected.clauses[1], expected.clauses[2], expected.clauses[3]);
  for (const std::string& name : names) {
    TFound found{};
    found.position = LocateUnitInUses(dialect, text, name, found.clause);
    expected.found.push_back(found);
  }
  {
    TUsesOutline outline(dialect, text);
    for (const TPlace& place : expected.places)
      CheckPlace(outline, place);
    CheckClauses(outline, expected, names);
  }
  {
    TUsesOutline outline(dialect, text);
    for (auto place = expected.places.rbegin(); place != expected.places.rend(); ++place)
      CheckPlace(outline, *place);
    CheckClauses(outline, expected, names);
    // The pass now went on over text that the directives' walk had read already.
    for (const TPlace& place : expected.places)
      CheckPlace(outline, place);
  }
  {
    TUsesOutline outline(dialect, text);
    CheckClauses(outline, expected, names);
    for (const TPlace& place : expected.places)
      CheckPlace(outline, place);
  }
}

} // namespace pascal
