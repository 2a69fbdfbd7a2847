/*
 * Exercises the label, check box, radio button, group box, edit box and button, and the interface
 * through which buttons reach the container that acts as their form. Most tests build one fixture
 * dialog, change it through the program's calls or simulated Qt input, and compare the control's
 * own properties with the Qt widget behind it. Tests of modal behaviour install a script in OnForm
 * before ShowModal; the script runs while the dialog is open and must lead to a modal result. A
 * small panel class stands in for the form to show that no real form is needed.
 */
#include "widgets/StdCtrls.h"

#include "ScriptedFormUser.h"
#include "rtl/Exceptions.h"
#include "widgets/Forms.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The form owns the control whatever its parent is, so controls inside the group box are still
// among the form's components. Left and top are relative to the parent.
template <class T> T* Make(vcl::TForm& form, vcl::TWinControl* parent, const char* name, int left, int top, int width,
                           int height) {
  T* control = new T(&form);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// A dialog with a check box, two radio buttons on the form and two in a group box, with an
// edit box and a button inside the box and OK and Cancel below it.
class TChoicesForm : public vcl::TForm {
public:
  // The order of creation sets the tab order, counted within each parent: edFirst is 0 and gbxPart
  // 4 on the form, while rbBoxA starts again at 0 in the box. Inserting or moving a control here
  // changes what the tab tests expect.
  TChoicesForm() : vcl::TForm(nullptr) {
    SetBorderStyle(vcl::TFormBorderStyle::bsSizeable);
    SetClientSize(300, 200);
    edFirst = Make<vcl::TEdit>(*this, this, "edFirst", 8, 8, 120, 21);
    chkRecurse = Make<vcl::TCheckBox>(*this, this, "chkRecurse", 8, 34, 120, 17);
    chkRecurse->SetCaption("Search &subfolders");
    rbFormA = Make<vcl::TRadioButton>(*this, this, "rbFormA", 140, 8, 80, 17);
    rbFormA->SetCaption("Units");
    rbFormB = Make<vcl::TRadioButton>(*this, this, "rbFormB", 140, 28, 80, 17);
    rbFormB->SetCaption("Projects");
    gbxPart = Make<vcl::TGroupBox>(*this, this, "gbxPart", 8, 60, 284, 100);
    gbxPart->SetCaption("Part");
    rbBoxA = Make<vcl::TRadioButton>(*this, gbxPart, "rbBoxA", 8, 18, 120, 17);
    rbBoxA->SetCaption("Interface");
    rbBoxB = Make<vcl::TRadioButton>(*this, gbxPart, "rbBoxB", 8, 38, 120, 17);
    rbBoxB->SetCaption("Implementation");
    edInBox = Make<vcl::TEdit>(*this, gbxPart, "edInBox", 8, 60, 200, 21);
    // It has no modal result of its own here; the form host test gives it one.
    btnInBox = Make<vcl::TButton>(*this, gbxPart, "btnInBox", 212, 58, 64, 25);
    btnOK = Make<vcl::TButton>(*this, this, "btnOK", 136, 168, 75, 25);
    // Enter leads to this button and Escape to btnCancel, each ending ShowModal with its own
    // result.
    btnOK->SetDefault(true);
    btnOK->SetModalResult(vcl::mrOk);
    btnCancel = Make<vcl::TButton>(*this, this, "btnCancel", 217, 168, 75, 25);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(vcl::mrCancel);
  }

  vcl::TEdit* edFirst;
  vcl::TCheckBox* chkRecurse;
  vcl::TRadioButton* rbFormA;
  vcl::TRadioButton* rbFormB;
  vcl::TGroupBox* gbxPart;
  vcl::TRadioButton* rbBoxA;
  vcl::TRadioButton* rbBoxB;
  vcl::TEdit* edInBox;
  vcl::TButton* btnInBox;
  vcl::TButton* btnOK;
  vcl::TButton* btnCancel;
};

// Searches the components the form owns, which takes in those inside the group box. The cast skips
// components that are not controls; with no focused control the result is empty.
std::string FocusedName(const vcl::TForm& form) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* control = dynamic_cast<vcl::TControl*>(form.Components(i)); control != nullptr && control->Focused())
      return control->Name();
  return "";
}

TEST(Label, AnAmpersandMarksALetterAndIsNotShownItself) {
  struct Row {
    const char* caption;
    bool withFocusControl;
    const char* shown; // Qt draws the letter after a '&' underlined where there is a focus control
  };
  // Without a focus control a single '&' is dropped, "&&" shows as one and a trailing '&' stays.
  // With one, the caption reaches the Qt label unchanged, as Qt then handles the '&' itself.
  const Row rows[] = {
      {"&Find:", false, "Find:"},
      {"Search && &replace", false, "Search & replace"},
      {"Tom &", false, "Tom &"},
      {"&Find:", true, "&Find:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    TChoicesForm form;
    auto* label = Make<vcl::TLabel>(form, &form, "lblFind", 8, 180, 60, 13);
    label->SetCaption(row.caption);
    // Set after the caption, so the label must work out its shown text anew at this point too.
    if (row.withFocusControl) label->SetFocusControl(form.edFirst);
    // The caption reads back as it was set, whatever the label displays.
    EXPECT_EQ(label->Caption(), row.caption);
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->text(), row.shown);
  }
}

TEST(CheckBox, OnClickRunsWheneverCheckedChanges) {
  TChoicesForm form;
  int clicks = 0;
  form.chkRecurse->SetOnClick([&](rtl::TObject* sender) {
    EXPECT_EQ(sender, form.chkRecurse);
    ++clicks;
  });
  form.Show();
  QTest::mouseClick(form.chkRecurse->Widget(), Qt::LeftButton);
  EXPECT_TRUE(form.chkRecurse->Checked());
  QTest::keyClick(form.chkRecurse->Widget(), Qt::Key_Space);
  EXPECT_FALSE(form.chkRecurse->Checked());
  // The program's change counts as a click here, unlike in a list box. The second call changes
  // nothing and runs no handler, so mouse, space and this call make three.
  form.chkRecurse->SetChecked(true);
  form.chkRecurse->SetChecked(true);
  EXPECT_TRUE(form.chkRecurse->Checked());
  EXPECT_EQ(clicks, 3);
}

TEST(RadioButton, CheckingOneClearsTheOthersOfTheSameParentOnly) {
  TChoicesForm form;
  std::vector<std::string> clicked;
  // The button is captured by value because the loop variable changes, the list by reference so
  // that all four handlers write to the same one.
  for (vcl::TRadioButton* button : {form.rbFormA, form.rbFormB, form.rbBoxA, form.rbBoxB})
    button->SetOnClick([&clicked, button](rtl::TObject*) { clicked.push_back(button->Name()); });
  form.Show();

  // Qt's own sets would take the box's buttons into the form's: checking rbFormA would clear
  // rbBoxB.
  form.rbBoxB->SetChecked(true);
  form.rbFormA->SetChecked(true);
  EXPECT_TRUE(form.rbFormA->Checked());
  EXPECT_TRUE(form.rbBoxB->Checked());

  QTest::mouseClick(form.rbFormB->Widget(), Qt::LeftButton);
  EXPECT_FALSE(form.rbFormA->Checked());
  EXPECT_TRUE(form.rbFormB->Checked());
  EXPECT_TRUE(form.rbBoxB->Checked()) << "the group box holds a set of its own";

  // Both changes stay inside the box: rbBoxB gives way and the form's own set keeps rbFormB.
  form.rbBoxA->SetChecked(true);
  EXPECT_FALSE(form.rbBoxB->Checked());
  EXPECT_TRUE(form.rbFormB->Checked());

  // The program may leave a set with none checked, which the user cannot.
  form.rbBoxA->SetChecked(false);
  // Clearing the checked button does not hand the check back to rbBoxB.
  EXPECT_FALSE(form.rbBoxA->Checked());
  EXPECT_FALSE(form.rbBoxB->Checked());
  // Only a button that becomes checked reports a click. Neither rbFormA, cleared by its neighbour,
  // nor rbBoxA, cleared by the program, adds an entry for that.
  EXPECT_EQ(clicked, (std::vector<std::string>{"rbBoxB", "rbFormA", "rbFormB", "rbBoxA"}));
}

TEST(GroupBox, HoldsItsControlsWhereTheyWereDesigned) {
  TChoicesForm form;
  form.Show();
  QApplication::processEvents();
  EXPECT_EQ(form.rbBoxA->Parent(), form.gbxPart);
  EXPECT_EQ(form.gbxPart->Caption(), "Part");
  EXPECT_EQ(static_cast<QGroupBox*>(form.gbxPart->Widget())->title(), "Part");
  // The box's own widget is the Qt parent, with no inner panel between, so designed positions need
  // no correction.
  EXPECT_EQ(form.edInBox->Widget()->parentWidget(), form.gbxPart->Widget());
  // Placed relative to the box's top left corner, caption included.
  EXPECT_EQ(form.edInBox->Widget()->mapTo(form.Window(), QPoint(0, 0)), QPoint(8 + 8, 60 + 60));
  // The search for the form climbs past the box, which is the direct parent.
  EXPECT_EQ(vcl::GetParentForm(*form.edInBox), &form);

  // Moving the box by 12 moves its contents on the form by 12, while their positions inside it
  // stay the same.
  form.gbxPart->SetLeft(20);
  EXPECT_EQ(form.edInBox->Widget()->mapTo(form.Window(), QPoint(0, 0)), QPoint(20 + 8, 60 + 60));

  // A box that grows with the form takes its anchored controls with it.
  form.gbxPart->SetLeft(8);
  // Anchors to both sides stretch a control, an anchor to the right alone moves it. The form grows
  // from 300 to 340, so the box goes from 284 to 324 wide, the edit box from 200 to 240, and the
  // button's left from 212 to 252.
  form.gbxPart->SetAnchors(vcl::akLeft | vcl::akTop | vcl::akRight);
  form.edInBox->SetAnchors(vcl::akLeft | vcl::akTop | vcl::akRight);
  form.btnInBox->SetAnchors(vcl::akTop | vcl::akRight);
  form.SetClientSize(340, 200);
  EXPECT_EQ(form.gbxPart->Width(), 324);
  EXPECT_EQ(form.edInBox->Width(), 240);
  EXPECT_EQ(form.btnInBox->Left(), 252);
}

// Tab goes through the controls inside the box in their own order, stopping at the
// checked button of each set of radio buttons, and not at the box.
TEST(GroupBox, TabGoesThroughTheControlsInsideItNotTheBox) {
  TChoicesForm form;
  EXPECT_EQ(form.gbxPart->TabOrder(), 4);
  EXPECT_FALSE(form.gbxPart->TabStop());
  EXPECT_EQ(form.rbBoxA->TabOrder(), 0) << "tab orders count within the parent";
  // Puts the button ahead of the others in the box, so the visiting order differs from the order
  // of creation.
  form.btnInBox->SetTabOrder(0);
  form.rbFormB->SetChecked(true);
  form.rbBoxB->SetChecked(true);

  ScriptedFormUser user;
  std::vector<std::string> visited;
  std::string afterUp;
  user.OnForm = [&](vcl::TForm& shown) {
    // There are eight stops; the ninth round shows that Tab wraps to edFirst. The name is noted
    // before the key is sent, so the first entry is the initial focus.
    for (int i = 0; i < 9; ++i) {
      visited.push_back(FocusedName(shown));
      // Sent to whichever widget has the focus at that moment, since each Tab moves it.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    form.rbBoxB->SetFocus();
    QTest::keyClick(form.rbBoxB->Widget(), Qt::Key_Up);
    afterUp = FocusedName(shown);
    // The script presses no closing button, so it sets a result itself to let ShowModal return.
    shown.SetModalResult(vcl::mrCancel);
  };
  form.ShowModal();
  // Each set of radio buttons appears once, by its checked button: rbFormA and rbBoxA are passed
  // over.
  EXPECT_EQ(visited, (std::vector<std::string>{"edFirst", "chkRecurse", "rbFormB", "btnInBox", "rbBoxB", "edInBox",
                                               "btnOK", "btnCancel", "edFirst"}));
  EXPECT_EQ(afterUp, "rbBoxA");
  EXPECT_TRUE(form.rbBoxA->Checked()) << "the arrow keys move the check within the set";
  EXPECT_TRUE(form.rbFormB->Checked());
}

// The buttons inside a group box find their form through the box.
TEST(FormHost, ButtonsAnywhereOnTheFormActForIt) {
  struct Row {
    const char* name;
    std::function<void(TChoicesForm&)> act;
    vcl::TModalResult result;
  };
  // The result 7 is the one the loop below gives btnInBox, so it shows that this button, and
  // neither OK nor Cancel, ended the dialog.
  const Row rows[] = {
      {"a button in the box with a modal result",
       [](TChoicesForm& f) { QTest::mouseClick(f.btnInBox->Widget(), Qt::LeftButton); }, 7},
      {"Enter in the box's edit box presses the default button",
       [](TChoicesForm& f) { QTest::keyClick(f.edInBox->Widget(), Qt::Key_Return); }, vcl::mrOk},
      {"Escape in the box's edit box presses the cancel button, which is in the box",
       [](TChoicesForm& f) {
         // The cancel role is taken from btnCancel first, so that Escape has a single button to
         // find.
         f.btnCancel->SetCancel(false);
         f.btnInBox->SetCancel(true);
         QTest::keyClick(f.edInBox->Widget(), Qt::Key_Escape);
       },
       7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new form for each row, because an action may change the buttons' roles and the dialog ends
    // with a result.
    TChoicesForm form;
    form.btnInBox->SetModalResult(7);
    ScriptedFormUser user;
    user.OnForm = [&](vcl::TForm&) { row.act(form); };
    EXPECT_EQ(form.ShowModal(), row.result);
  }
}

// A container of our own that gives form behaviour without being a form, as a docked
// panel of an IDE window would.
class TPanelHost : public vcl::TWinControl, public vcl::TFormHost {
public:
  TPanelHost() : vcl::TWinControl(nullptr, new QWidget(), false) {}
  // Records the result where a form would close, so the test can see what the buttons sent.
  void SetModalResult(vcl::TModalResult result) override { Results.push_back(result); }
  void ApplyTabOrder() override { ++TabOrderChanges; }

  std::vector<vcl::TModalResult> Results;
  int TabOrderChanges = 0;

protected:
  // Names the panel itself as the host that the buttons inside it report to.
  vcl::TFormHost* FormHost() override { return this; }
};

TEST(FormHost, IsWhateverTheContainerSaysNotOnlyAForm) {
  TPanelHost panel;
  auto* button = new vcl::TButton(&panel);
  button->SetParent(&panel);
  // Giving a control a parent makes the host apply the tab order once. The second button and the
  // later SetTabOrder(0) each add one more, which makes three.
  EXPECT_EQ(panel.TabOrderChanges, 1);
  button->SetModalResult(vcl::mrOk);
  // Click() works without showing anything, as the result goes straight to the host.
  button->Click();
  auto* plain = new vcl::TButton(&panel);
  plain->SetParent(&panel);
  plain->Click();
  EXPECT_EQ(panel.Results, std::vector<vcl::TModalResult>{vcl::mrOk}) << "a button without a modal result sets none";
  // The panel acts as a form without being one, so the search for a real form finds none.
  EXPECT_EQ(vcl::GetParentForm(*button), nullptr);
  plain->SetTabOrder(0);
  EXPECT_EQ(panel.TabOrderChanges, 3);
}

TEST(Edit, GivesBackTheBytesItWasGivenUntilTheTextChanges) {
  TChoicesForm form;
  // 0xF6 is a Latin-1 letter but, followed by "rg", not valid UTF-8. The box shows U+FFFD in its
  // place, yet Text() returns the byte as long as nobody edits.
  const std::string latin1 = "/home/j\xF6rg";
  form.edFirst->SetText(latin1);
  EXPECT_EQ(form.edFirst->Text(), latin1);
  EXPECT_EQ(static_cast<QLineEdit*>(form.edFirst->Widget())->text(), QString::fromUtf8("/home/j\uFFFDrg"));

  // The byte has no character of its own: typed around, it is the replacement character.
  form.edFirst->SetSelection(static_cast<int>(latin1.size()), 0);
  QTest::keyClicks(form.edFirst->Widget(), "/src");
  // After typing, the text comes from what the box shows, so the single byte has become EF BF BD,
  // the three UTF-8 bytes of U+FFFD.
  EXPECT_EQ(form.edFirst->Text(), "/home/j\xEF\xBF\xBDrg/src");

  form.edFirst->SetText("Classes");
  EXPECT_EQ(form.edFirst->Text(), "Classes");
}

// Positions count bytes of Text(), also of bytes the box shows as U+FFFD: a name completed
// from a Latin-1 file name is cut where the typed text ends.
TEST(Edit, SelectionCountsTheBytesOfTheTextItGivesBack) {
  TChoicesForm form;
  // Each byte that forms no character is a position of its own, while a valid character is one
  // step: the three-byte one runs from 1 to 4, the four-byte one from 1 to 5, though Qt holds the
  // latter as two units. Some literals are split because a hex escape would take a following "b"
  // as another digit.
  const struct {
    const char* what;
    std::string text;
    std::vector<int> starts; // where its characters begin, and its end
  } cases[] = {
      {"a Latin-1 letter", "j\xF6rg", {0, 1, 2, 3, 4}},
      {"a sequence cut short before a letter", "a\xE2\x82z", {0, 1, 2, 3, 4}},
      {"a three-byte character", "a\xE2\x82\xAC" "b", {0, 1, 4, 5}},
      {"a character outside the basic plane", "a\xF0\x9F\x98\x80" "b\xF6", {0, 1, 5, 6, 7}},
  };
  for (const auto& [what, text, starts] : cases) {
    SCOPED_TRACE(what);
    form.edFirst->SetText(text);
    ASSERT_EQ(form.edFirst->Text(), text);
    for (const int start : starts) {
      // Each selection runs to the end of the text, so both ends are converted; the last start
      // gives an empty selection.
      const int length = static_cast<int>(text.size()) - start;
      form.edFirst->SetSelection(start, length);
      EXPECT_EQ(form.edFirst->SelStart(), start);
      EXPECT_EQ(form.edFirst->SelLength(), length) << "from " << start;
    }
  }
}

TEST(KeyDown, AHandlerSeesTheKeyAndMayKeepItFromTheControl) {
  TChoicesForm form;
  std::vector<std::pair<std::uint16_t, vcl::TShiftState>> keys;
  form.edFirst->SetOnKeyDown([&](rtl::TObject* sender, std::uint16_t& key, vcl::TShiftState shift) {
    EXPECT_EQ(sender, form.edFirst);
    keys.emplace_back(key, shift);
    // The key comes by reference, and setting it to 0 stops the edit box from inserting the
    // letter. It was noted first, so X is among the keys but not in the text.
    if (key == 'X') key = 0;
  });
  form.Show();
  QTest::keyClick(form.edFirst->Widget(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClicks(form.edFirst->Widget(), "axb");
  QTest::keyClick(form.edFirst->Widget(), Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(form.edFirst->Text(), "ab");
  // Letters arrive as upper case key codes with no shift state, although they were typed in lower
  // case. Function key codes are consecutive, so VK_F1 + 2 is F3.
  EXPECT_EQ(keys, (std::vector<std::pair<std::uint16_t, vcl::TShiftState>>{
                      {vcl::VK_DOWN, vcl::ssShift}, {'A', 0}, {'X', 0}, {'B', 0}, {vcl::VK_F1 + 2, vcl::ssCtrl}}));
}

TEST(KeyDown, PressKeyActsAsTheUsersKeyInThatControl) {
  TChoicesForm form;
  int seen = 0;
  form.edInBox->SetOnKeyDown([&](rtl::TObject*, std::uint16_t& key, vcl::TShiftState) {
    if (key == vcl::VK_HOME) ++seen;
  });
  form.edInBox->SetText("Classes");
  // The key passes through OnKeyDown, which counts it, and then moves the caret to the start,
  // where the S typed next goes in. The form has not been shown yet.
  form.edInBox->PressKey(vcl::VK_HOME);
  form.edInBox->PressKey('S', vcl::ssShift);
  EXPECT_EQ(form.edInBox->Text(), "SClasses");
  EXPECT_EQ(seen, 1);
  EXPECT_THROW(form.edInBox->PressKey(0x5B), rtl::Exception); // the Windows key: none here

  // Enter and Escape reach the form from any control.
  ScriptedFormUser user;
  // Return is pressed in the box's edit box, and the default button answers it, which ends
  // ShowModal with mrOk.
  user.OnForm = [&](vcl::TForm&) { form.edInBox->PressKey(vcl::VK_RETURN); };
  EXPECT_EQ(form.ShowModal(), vcl::mrOk);
}

} // namespace
