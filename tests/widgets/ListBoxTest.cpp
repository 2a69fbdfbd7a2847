/*
 * Exercises a list box that holds a row count and fetches row texts through a callback, which lets
 * a million rows be tested as readily as five. The form fixture answers that callback, from a
 * table or with made-up names, and notes which rows were asked for. The tests set a count, show
 * the form where drawing, focus or pixel positions matter, then act through the program's calls or
 * through simulated Qt input, and compare the current row, the selection and the top row. Where
 * geometry or model data is needed they go through Widget() to the Qt item view.
 */
#include "widgets/StdCtrls.h"

#include "ScriptedFormUser.h"
#include "rtl/Exceptions.h"
#include "widgets/Forms.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kMillion = 1'000'000;

// The number is not padded, so names are prefixes of one another: "Unit5" also begins "Unit50".
// The prefix searches below count on that.
std::string UnitName(int row) { return "Unit" + std::to_string(row); }

// A dialog with a list of units over a table of names, an edit box above it and OK below.
class TUnitsForm : public vcl::TForm {
public:
  // The form is passed to each control as its owner, and SetParent separately places the control
  // on it. Nothing here deletes the controls.
  TUnitsForm() : vcl::TForm(nullptr) {
    SetClientSize(300, 260);
    edFilter = new vcl::TEdit(this);
    edFilter->SetParent(this);
    edFilter->SetBounds(8, 8, 284, 21);
    lbxUnits = new vcl::TListBox(this);
    lbxUnits->SetName("lbxUnits");
    lbxUnits->SetParent(this);
    lbxUnits->SetBounds(8, 34, 284, 190);
    // The callback holds a pointer to this form, and runs whenever the list wants a text, be it
    // for drawing, measuring or searching.
    lbxUnits->SetOnData([this](int row) {
      Asked.insert(row);
      // With a filled table, at() throws for a row past its end instead of reading beyond it, so a
      // count larger than the table shows up as a failure.
      return Names.empty() ? UnitName(row) : Names.at(static_cast<std::size_t>(row));
    });
    btnOK = new vcl::TButton(this);
    btnOK->SetParent(this);
    btnOK->SetBounds(217, 230, 75, 25);
    // As default button with a modal result, it lets Enter in the edit box end ShowModal with
    // mrOk.
    btnOK->SetDefault(true);
    btnOK->SetModalResult(vcl::mrOk);
  }

  // Rows of a count no larger than the table's; an empty table names every row UnitN.
  void ShowRows(std::vector<std::string> names) {
    // The table is replaced before the count, since the list may ask for texts as soon as it has
    // rows. ShowRows({}) leaves a count of 0, so a caller who wants UnitN rows sets the count
    // afterwards.
    Names = std::move(names);
    lbxUnits->SetCount(static_cast<int>(Names.size()));
  }
  // The rectangle is in viewport coordinates, so it can be compared with Viewport()->rect() and
  // its centre used for clicks sent to Viewport().
  QRect RowRect(int row) const {
    auto* view = static_cast<QAbstractItemView*>(lbxUnits->Widget());
    return view->visualRect(view->model()->index(row, 0));
  }
  // An item view takes mouse and wheel events on its viewport, while keys go to the view itself;
  // the tests send each to the matching widget.
  QWidget* Viewport() const { return static_cast<QAbstractItemView*>(lbxUnits->Widget())->viewport(); }

  vcl::TEdit* edFilter;
  vcl::TListBox* lbxUnits;
  vcl::TButton* btnOK;
  std::vector<std::string> Names;
  // Kept sorted, so begin() is the lowest row asked for and rbegin() the highest.
  std::set<int> Asked;
};

TEST(ListBox, AMillionRowsCostNoWidgetOrItemAndOnlyTheRowsInViewAreAsked) {
  TUnitsForm form;
  // Counted before there are rows and before the form is shown; the same number afterwards means
  // that neither step created a QObject below the window.
  const auto widgets = form.Window()->findChildren<QObject*>().size();
  form.lbxUnits->SetCount(kMillion);
  form.Show();
  QApplication::processEvents();
  form.Window()->grab(); // draws every row in view
  EXPECT_EQ(form.lbxUnits->Count(), kMillion);
  EXPECT_EQ(form.Window()->findChildren<QObject*>().size(), widgets);
  // Qt measures one row, the last, for the height of all.
  form.Asked.erase(kMillion - 1);
  ASSERT_FALSE(form.Asked.empty());
  // The bound is loose on purpose: row heights depend on font and style, but a list that asked for
  // far more than it draws would still exceed it.
  EXPECT_LT(*form.Asked.rbegin(), 40) << "190 pixels show a dozen rows or so";

  // Forgets the rows drawn at the top, so that the lowest row noted next belongs to the far end.
  form.Asked.clear();
  form.lbxUnits->SetItemIndex(kMillion - 1);
  form.Window()->grab();
  EXPECT_EQ(form.lbxUnits->ItemIndex(), kMillion - 1);
  ASSERT_FALSE(form.Asked.empty());
  EXPECT_GT(*form.Asked.begin(), kMillion - 40);
  EXPECT_TRUE(form.Viewport()->rect().contains(form.RowRect(kMillion - 1)));
}

TEST(ListBox, TheCurrentRowAndTheSelection) {
  TUnitsForm form;
  form.lbxUnits->SetCount(kMillion);
  form.Show();
  // Setting a count makes no row current and selects none.
  EXPECT_EQ(form.lbxUnits->ItemIndex(), -1);
  EXPECT_EQ(form.lbxUnits->SelCount(), 0);

  form.lbxUnits->SetItemIndex(5);
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 5);
  EXPECT_EQ(form.lbxUnits->SelectedIndices(), std::vector<int>{5});
  // Without MultiSelect this replaces the selected row 5 and also moves the current row, unlike
  // the multi-select case below.
  form.lbxUnits->SetSelected(9, true);
  EXPECT_EQ(form.lbxUnits->SelectedIndices(), std::vector<int>{9}) << "one row at most without MultiSelect";
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 9);
  // The range itself is valid; it is refused because MultiSelect is off.
  EXPECT_THROW(form.lbxUnits->SelectRange(1, 2), rtl::Exception);

  form.lbxUnits->SetMultiSelect(true);
  // Row 20 becomes current and selected, and row 9 is no longer selected. The reversed range adds
  // 10 to 12, the overlapping one adds 13 and 14, then 3 joins and 13 leaves: 3, 10, 11, 12, 14,
  // 20.
  form.lbxUnits->SetItemIndex(20);
  form.lbxUnits->SelectRange(12, 10);
  form.lbxUnits->SelectRange(11, 14);
  form.lbxUnits->SetSelected(3, true);
  form.lbxUnits->SetSelected(13, false);
  EXPECT_EQ(form.lbxUnits->SelectedIndices(), (std::vector<int>{3, 10, 11, 12, 14, 20}));
  EXPECT_EQ(form.lbxUnits->SelCount(), 6);
  // With MultiSelect on, changing the selection by range or by row leaves the current row alone.
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 20);
  EXPECT_TRUE(form.lbxUnits->Selected(11));
  EXPECT_FALSE(form.lbxUnits->Selected(13));

  form.lbxUnits->SelectAll();
  EXPECT_EQ(form.lbxUnits->SelCount(), kMillion);
  EXPECT_TRUE(form.lbxUnits->Selected(kMillion - 1));
  // This replaces the fixture's callback, so Asked is no longer filled from here on.
  form.lbxUnits->SetOnData([](int row) { return "Renamed" + std::to_string(row); });
  EXPECT_EQ(form.lbxUnits->SelCount(), kMillion) << "new texts keep the selection";
  EXPECT_EQ(form.lbxUnits->FindPrefix("Renamed7"), 7);
  form.lbxUnits->ClearSelection();
  EXPECT_EQ(form.lbxUnits->SelCount(), 0);
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 20) << "the keyboard stays where it was";

  // Gives the list a scroll position and a selection to lose. Row 7 and the current row 20 would
  // both still exist among 30 rows, so the checks tell a full reset from mere trimming.
  form.lbxUnits->SetTopIndex(5000);
  form.lbxUnits->SetSelected(7, true);
  form.lbxUnits->SetCount(30);
  EXPECT_EQ(form.lbxUnits->ItemIndex(), -1) << "the rows were replaced";
  EXPECT_EQ(form.lbxUnits->SelCount(), 0);
  EXPECT_EQ(form.lbxUnits->TopIndex(), 0);
  // -1 is accepted as "no current row", whereas the next test has -2 refused.
  form.lbxUnits->SetItemIndex(-1);
  EXPECT_EQ(form.lbxUnits->ItemIndex(), -1);
}

TEST(ListBox, IndicesOutsideTheRowsAreRefused) {
  TUnitsForm form;
  form.lbxUnits->SetCount(3);
  // Needed so that SelectRange(0, 3) fails for its range and not for the mode.
  form.lbxUnits->SetMultiSelect(true);
  // With three rows the valid indices are 0 to 2. FindPrefix may also start at the count itself,
  // where it finds nothing, so 4 is its first refused start.
  const std::pair<const char*, std::function<void(vcl::TListBox&)>> calls[] = {
      {"SetItemIndex(3)", [](vcl::TListBox& l) { l.SetItemIndex(3); }},
      {"SetItemIndex(-2)", [](vcl::TListBox& l) { l.SetItemIndex(-2); }},
      {"Selected(-1)", [](vcl::TListBox& l) { l.Selected(-1); }},
      {"SetSelected(3)", [](vcl::TListBox& l) { l.SetSelected(3, true); }},
      {"SelectRange(0, 3)", [](vcl::TListBox& l) { l.SelectRange(0, 3); }},
      {"SetTopIndex(7)", [](vcl::TListBox& l) { l.SetTopIndex(7); }},
      {"ScrollIntoView(3)", [](vcl::TListBox& l) { l.ScrollIntoView(3); }},
      {"FindPrefix from 4", [](vcl::TListBox& l) { l.FindPrefix("U", 4); }},
      {"SetCount(-1)", [](vcl::TListBox& l) { l.SetCount(-1); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_THROW(call(*form.lbxUnits), rtl::Exception);
  }
  // A refused call must leave the list as it was, including the count after SetCount(-1).
  EXPECT_EQ(form.lbxUnits->Count(), 3);
  EXPECT_EQ(form.lbxUnits->SelCount(), 0);
  form.lbxUnits->SetCount(0);
  // Selecting all of no rows is not an error.
  EXPECT_NO_THROW(form.lbxUnits->SelectAll());
}

TEST(ListBox, FindPrefixFindsTheFirstRowThatBeginsWithTheText) {
  TUnitsForm form;
  form.ShowRows({"Classes", "SysUtils", "System", "system.pas", "Sy", "Windows"});
  struct Row {
    const char* text;
    int start;
    int found;
  };
  // Case is ignored, the start row itself is tried, and the search does not wrap: "Sys" from 4
  // gives -1 although rows 1 to 3 match. An empty text matches the start row, so 2 gives 2, but
  // from 6, one past the last row, there is none to match.
  const Row rows[] = {
      {"Sys", 0, 1},  {"SYSTEM", 0, 2}, {"system", 3, 3}, {"Sys", 4, -1},     {"Sy", 4, 4},
      {"", 2, 2},     {"", 6, -1},      {"W", 0, 5},      {"Windows2", 0, -1}, {"lasses", 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " from " + std::to_string(row.start));
    EXPECT_EQ(form.lbxUnits->FindPrefix(row.text, row.start), row.found);
  }

  // Empties the table so that the callback falls back to UnitN; the count is then set separately.
  form.ShowRows({});
  form.lbxUnits->SetCount(kMillion);
  EXPECT_EQ(form.lbxUnits->FindPrefix(UnitName(kMillion - 1)), kMillion - 1);
  EXPECT_EQ(form.lbxUnits->FindPrefix("Unit5"), 5);
  // Starting after row 5, the next name that begins with "Unit5" is that of row 50.
  EXPECT_EQ(form.lbxUnits->FindPrefix("Unit5", 6), 50);
}

TEST(ListBox, TheUsersClicksAndKeysRunOnClickOnceTheProgramsChangesDoNot) {
  TUnitsForm form;
  form.ShowRows({"Classes", "SysUtils", "System", "Windows", "Forms"});
  int clicks = 0, doubleClicks = 0;
  form.lbxUnits->SetOnClick([&](rtl::TObject* sender) {
    EXPECT_EQ(sender, form.lbxUnits);
    ++clicks;
  });
  form.lbxUnits->SetOnDblClick([&](rtl::TObject*) { ++doubleClicks; });
  form.Show();
  // Lets Qt finish showing and laying out the list before the tests click at row positions.
  QApplication::processEvents();

  form.lbxUnits->SetItemIndex(1);
  form.lbxUnits->SetSelected(2, true);
  EXPECT_EQ(clicks, 0);

  QTest::mouseClick(form.Viewport(), Qt::LeftButton, {}, form.RowRect(3).center());
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 3);
  EXPECT_EQ(clicks, 1);
  // Moving the current row by key counts as a click, just as the mouse does.
  QTest::keyClick(form.lbxUnits->Widget(), Qt::Key_Down);
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 4);
  EXPECT_EQ(clicks, 2);
  QTest::keyClick(form.lbxUnits->Widget(), Qt::Key_Down); // the last row already
  EXPECT_EQ(clicks, 2);
  // A double click as the user makes it: QTest's own begins with the second press.
  QTest::mouseClick(form.Viewport(), Qt::LeftButton, {}, form.RowRect(0).center());
  // The single click before it moved to row 0 and raised clicks to 3; the double click adds only
  // to doubleClicks.
  QTest::mouseDClick(form.Viewport(), Qt::LeftButton, {}, form.RowRect(0).center());
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 0);

  // Row 0 stays the starting point, so two Shift+Down presses extend the selection to rows 0 to 2.
  form.lbxUnits->SetMultiSelect(true);
  QTest::keyClick(form.lbxUnits->Widget(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(form.lbxUnits->Widget(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(form.lbxUnits->SelectedIndices(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 2);
}

// Far down a long list every row stays where the user sees it: clicks, Shift, the page
// and end keys and the wheel act on the rows drawn under the pointer.
TEST(ListBox, ClicksKeysAndTheWheelFarDownAMillionRows) {
  TUnitsForm form;
  form.lbxUnits->SetCount(kMillion);
  form.lbxUnits->SetMultiSelect(true);
  form.Show();
  QApplication::processEvents();
  form.lbxUnits->SetTopIndex(500'000);
  EXPECT_EQ(form.lbxUnits->TopIndex(), 500'000);
  // Goes from row to rectangle and back to row, which would show a position that drifts at large
  // row numbers.
  EXPECT_EQ(static_cast<QAbstractItemView*>(form.lbxUnits->Widget())->indexAt(form.RowRect(500'003).center()).row(),
            500'003);

  QTest::mouseClick(form.Viewport(), Qt::LeftButton, {}, form.RowRect(500'003).center());
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 500'003);
  // Shift extends from the row clicked last, 500'003, giving four rows. The Ctrl click then adds
  // 500'001 as the fifth and makes it current, which is why the page is measured from there.
  QTest::mouseClick(form.Viewport(), Qt::LeftButton, Qt::ShiftModifier, form.RowRect(500'006).center());
  EXPECT_EQ(form.lbxUnits->SelectedIndices(), (std::vector<int>{500'003, 500'004, 500'005, 500'006}));
  QTest::mouseClick(form.Viewport(), Qt::LeftButton, Qt::ControlModifier, form.RowRect(500'001).center());
  EXPECT_EQ(form.lbxUnits->SelCount(), 5);

  QTest::keyClick(form.lbxUnits->Widget(), Qt::Key_PageDown);
  const int page = form.lbxUnits->ItemIndex() - 500'001;
  EXPECT_GT(page, 5);
  EXPECT_TRUE(form.Viewport()->rect().contains(form.RowRect(form.lbxUnits->ItemIndex())));
  QTest::keyClick(form.lbxUnits->Widget(), Qt::Key_End);
  EXPECT_EQ(form.lbxUnits->ItemIndex(), kMillion - 1);
  EXPECT_TRUE(form.Viewport()->rect().contains(form.RowRect(kMillion - 1)));
  // End had reduced the selection to the last row, so Shift+Up yields exactly the last two.
  QTest::keyClick(form.lbxUnits->Widget(), Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(form.lbxUnits->SelectedIndices(), (std::vector<int>{kMillion - 2, kMillion - 1}));
  QTest::keyClick(form.lbxUnits->Widget(), Qt::Key_Home);
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 0);
  EXPECT_EQ(form.lbxUnits->TopIndex(), 0);

  // An angle delta of -120 is one notch towards the user. Home has just put row 0 on top, so any
  // scrolling down shows as a TopIndex above 0.
  QWheelEvent wheel(QPointF(5, 5), form.Viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form.Viewport(), &wheel);
  EXPECT_GT(form.lbxUnits->TopIndex(), 0) << "the wheel scrolls down by rows";
}

// Letters typed in the list make one word and go to the next row that begins with it;
// over a million rows each key reads the rows' texts once, quickly enough that the keys
// typed together stay one word.
TEST(ListBox, TypedLettersGoToTheNextRowThatBeginsWithThem) {
  TUnitsForm form;
  form.lbxUnits->SetCount(kMillion);
  form.Show();
  QApplication::processEvents();
  QTest::keyClicks(form.lbxUnits->Widget(), "unit4");
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 4);
  // Typed within Qt's keyboard input interval, the 2 extends the word to "unit42", which only row
  // 42 and later rows can match.
  QTest::keyClicks(form.lbxUnits->Widget(), "2");
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 42) << "the word goes on";
  // Waits out the interval, so that "zq" starts a new word instead of continuing the old one.
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(form.lbxUnits->Widget(), "zq");
  EXPECT_EQ(form.lbxUnits->ItemIndex(), 42) << "no row begins with it";
  EXPECT_TRUE(form.Viewport()->rect().contains(form.RowRect(42)));

  TUnitsForm few;
  few.ShowRows({"Classes", "SysUtils", "System", "Forms", "StrUtils"});
  few.Show();
  QApplication::processEvents();
  // Rows 1, 2 and 4 begin with S; after row 4 the search wraps round to row 1. Repeating a letter
  // steps on and does not look for "ss".
  for (int expected : {1, 2, 4, 1}) {
    QTest::keyClick(few.lbxUnits->Widget(), Qt::Key_S);
    EXPECT_EQ(few.lbxUnits->ItemIndex(), expected) << "the same letter again goes on to the next";
  }
}

// What a dialog that filters as the user types does: the edit box keeps the focus and
// passes the arrow keys on to the list; Enter takes the selected rows.
TEST(ListBox, AFilterBoxDrivesTheListAndEnterConfirms) {
  TUnitsForm form;
  form.ShowRows({"Classes", "SysUtils", "System", "Windows"});
  form.lbxUnits->SetMultiSelect(true);
  form.edFilter->SetOnChange([&](rtl::TObject*) {
    // A failed search gives -1, which SetItemIndex takes as no current row, so the result needs no
    // check.
    const int found = form.lbxUnits->FindPrefix(form.edFilter->Text());
    form.lbxUnits->SetItemIndex(found);
  });
  form.edFilter->SetOnKeyDown([&](rtl::TObject*, std::uint16_t& key, vcl::TShiftState shift) {
    // Only up, down and the page keys go to the list; Home, End and the letters stay with the edit
    // box for editing.
    if (key == vcl::VK_UP || key == vcl::VK_DOWN || key == vcl::VK_PRIOR || key == vcl::VK_NEXT) {
      form.lbxUnits->PressKey(key, shift);
      // Zeroing the key keeps the edit box from acting on it as well. The shift state was passed
      // on, so Shift+Down extends the list's selection.
      key = 0;
    }
  });
  std::vector<int> taken;
  ScriptedFormUser user;
  user.OnForm = [&](vcl::TForm&) {
    // Both "s" and "sy" find SysUtils at row 1; Shift+Down then extends to row 2, giving the rows
    // 1 and 2 checked at the end.
    QTest::keyClicks(form.edFilter->Widget(), "sy");
    EXPECT_EQ(form.lbxUnits->ItemIndex(), 1);
    QTest::keyClick(form.edFilter->Widget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form.edFilter->Text(), "sy");
    EXPECT_TRUE(form.edFilter->Focused());
    // Copied while the dialog is still open, before Enter closes it.
    taken = form.lbxUnits->SelectedIndices();
    QTest::keyClick(form.edFilter->Widget(), Qt::Key_Return);
  };
  EXPECT_EQ(form.ShowModal(), vcl::mrOk);
  EXPECT_EQ(taken, (std::vector<int>{1, 2}));
}

TEST(ListBox, AScrollAskedForBeforeTheListIsShownHappensAsItIs) {
  for (bool toTheTop : {true, false}) {
    SCOPED_TRACE(toTheTop ? "SetTopIndex" : "SetItemIndex");
    TUnitsForm form;
    form.lbxUnits->SetCount(kMillion);
    if (toTheTop) form.lbxUnits->SetTopIndex(1000);
    else form.lbxUnits->SetItemIndex(1000);
    if (toTheTop) {
      EXPECT_EQ(form.lbxUnits->TopIndex(), 1000);
    }
    form.Show();
    QApplication::processEvents();
    EXPECT_TRUE(form.Viewport()->rect().contains(form.RowRect(1000)));
    // SetTopIndex puts row 1000 at the very top, while SetItemIndex only has to bring it into
    // view, so the top row may lie somewhat above it.
    if (toTheTop) EXPECT_EQ(form.lbxUnits->TopIndex(), 1000);
    else EXPECT_GT(form.lbxUnits->TopIndex(), 980);
  }
}

TEST(ListBox, ARowWhoseTextFailsIsDrawnEmpty) {
  TUnitsForm form;
  // Only row 1 fails, with working rows on both sides, to show that one failure does not affect
  // its neighbours.
  form.lbxUnits->SetOnData([](int row) -> std::string {
    if (row == 1) throw rtl::Exception("no such unit");
    return UnitName(row);
  });
  form.lbxUnits->SetCount(3);
  form.Show();
  auto* view = static_cast<QAbstractItemView*>(form.lbxUnits->Widget());
  EXPECT_NO_THROW(form.Window()->grab());
  EXPECT_EQ(view->model()->index(1, 0).data().toString(), "");
  EXPECT_EQ(view->model()->index(2, 0).data().toString(), "Unit2");
  // The search reads the texts in order and meets the failing row 1 before it can reach the match
  // at row 2.
  EXPECT_THROW(form.lbxUnits->FindPrefix("Unit2"), rtl::Exception) << "outside drawing, the failure is the caller's";
}

} // namespace
