#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchListing.h"
#include "unitsearch/TypedQuery.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantor {
namespace {

class SearchListingTest : public ::testing::Test {
protected:
  SearchListingTest() {
    found.Clear(true);
    // In store order: Classes, FileSys, Jxrg, J\xC3\xB6rg, MySystem, StrUtils, System, SysUtils.
    for (const char* name : {"System.pas", "SysUtils.pas", "FileSys.pas", "Classes.pas", "StrUtils.pas", "Jxrg.dpr",
                             "J\xC3\xB6rg.dpr", "MySystem.pax"})
      found.AddFile(name, "/lib/");
  }

  std::vector<std::string> Names(const TListing& listing) const {
    std::vector<std::string> names;
    for (const TNameStore::TEntryId id : listing.Rows) names.push_back(found.NameOf(id));
    return names;
  }
  std::optional<std::string> SelectedName(const TListing& listing) const {
    if (listing.Selected < 0) return std::nullopt;
    return found.NameOf(listing.Rows[static_cast<std::size_t>(listing.Selected)]);
  }

  TFoundFiles found;
};

TEST_F(SearchListingTest, TheFirstNameThatBeginsWithTheTextIsSelectedAndCompleted) {
  struct Row {
    std::string text;
    bool selectsInnerMatch;
    std::vector<std::string> listed;
    std::optional<std::string> selected;
    bool completes;
  };
  const std::vector<std::string> sys = {"FileSys.pas", "MySystem.pax", "System.pas", "SysUtils.pas"};
  const std::vector<std::string> utils = {"StrUtils.pas", "SysUtils.pas"};
  const Row rows[] = {
      {"SYS", true, sys, "System.pas", true},
      {"sys", false, sys, "System.pas", true},
      {"utils", true, utils, "StrUtils.pas", false},
      {"utils", false, utils, std::nullopt, false},
      {"", true, {}, std::nullopt, false},
      {std::string("s\0", 2), true, {}, std::nullopt, false},
  };
  TListing listing;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text + (row.selectsInnerMatch ? " (selects an inner match)" : ""));
    found.List(row.text, row.selectsInnerMatch, listing);
    EXPECT_EQ(Names(listing), row.listed);
    EXPECT_EQ(SelectedName(listing), row.selected);
    EXPECT_EQ(listing.Completes, row.completes);
  }
}

// The edit box as keys come: the completion's tail is replaced by each key, so a name found
// lends the box its letter case.
TEST_F(SearchListingTest, AQueryTypedKeyByKeyAsIntoTheEditBox) {
  struct Row {
    std::string query;
    bool selectsInnerMatch;
    std::string text;
    std::vector<std::string> listed;
    std::optional<std::string> selected;
  };
  const Row rows[] = {
      {"sys", true, "System.pas", {"FileSys.pas", "MySystem.pax", "System.pas", "SysUtils.pas"}, "System.pas"},
      {"sysx", true, "Sysx", {}, std::nullopt},
      // Longer than an edit box of the window system takes (32,767 characters): all of it.
      {"sys" + std::string(40000, 'x'), true, "Sys" + std::string(40000, 'x'), {}, std::nullopt},
      // The last key types the letter the completion added, and the list follows it all the same.
      {"system.pas", true, "System.pas", {"System.pas"}, "System.pas"},
      {"utils", true, "utils", {"StrUtils.pas", "SysUtils.pas"}, "StrUtils.pas"},
      {"utils", false, "utils", {"StrUtils.pas", "SysUtils.pas"}, std::nullopt},
      // A character of several bytes is one key.
      {"j\xC3\xB6", true, "J\xC3\xB6rg.dpr", {"J\xC3\xB6rg.dpr"}, "J\xC3\xB6rg.dpr"},
      {"", true, "", {}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.query.substr(0, 12) + (row.selectsInnerMatch ? " (selects an inner match)" : ""));
    TTypedQuery query(found, row.selectsInnerMatch);
    query.Type(row.query);
    EXPECT_EQ(query.Text(), row.text);
    EXPECT_EQ(Names(query.Listing()), row.listed);
    EXPECT_EQ(SelectedName(query.Listing()), row.selected);
  }
}

// Of the files of one name, the unit's source is selected and completed before an include
// file (or a compiled unit) whose extension sorts first; the list keeps the store's order.
TEST(UnitSourceFirst, AmongTheFilesOfOneNameTheUnitSourceIsSelected) {
  TFoundFiles found;
  found.Clear(true);
  for (const char* name : {"sysutils.inc", "SysUtils.pp", "sysutils.dcu", "sysconst.inc", "sysutils.m.inc",
                           "strings.inc", "strings.pas", "types.inc", "types.x.pas"})
    found.AddFile(name, "/lib/");
  struct Row {
    const char* typed;
    const char* text; // the edit box, completion included
    const char* selected;
  };
  const Row rows[] = {
      {"sysutils", "SysUtils.pp", "SysUtils.pp"},
      {"SYSU", "SysUtils.pp", "SysUtils.pp"},
      // Typed past the stem: only what begins with it is selected.
      {"sysutils.i", "sysutils.inc", "sysutils.inc"},
      // A name with no unit source keeps its first file.
      {"sysc", "sysconst.inc", "sysconst.inc"},
      {"str", "strings.pas", "strings.pas"},
      // Another stem is another name.
      {"types", "types.inc", "types.inc"},
  };
  for (const Row& row : rows) {
    TTypedQuery query(found, false);
    query.Type(row.typed);
    const TListing& listing = query.Listing();
    ASSERT_GE(listing.Selected, 0) << row.typed;
    EXPECT_EQ(found.NameOf(listing.Rows[static_cast<std::size_t>(listing.Selected)]), row.selected) << row.typed;
    EXPECT_EQ(query.Text(), row.text) << row.typed;
  }
  TListing listing;
  found.List("sysutils", false, listing);
  std::vector<std::string> names;
  for (const TNameStore::TEntryId id : listing.Rows) names.push_back(found.NameOf(id));
  EXPECT_EQ(names, (std::vector<std::string>{"sysutils.dcu", "sysutils.inc", "sysutils.m.inc", "SysUtils.pp"}));
}

TEST(CanConfirm, AnEntrySelectedOrATypedNameWhereTheDialogTakesOne) {
  struct Row {
    bool entrySelected;
    bool acceptTypedName;
    std::string text;
    bool confirms;
  };
  const Row rows[] = {
      {true, false, "", true},     {false, false, "Contnrs", false}, {false, true, "Contnrs", true},
      {false, true, " \t ", false}, {false, true, "", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CanConfirm(row.entrySelected, row.acceptTypedName, row.text), row.confirms)
        << row.entrySelected << row.acceptTypedName << " '" << row.text << "'";
}

} // namespace
} // namespace vantor
