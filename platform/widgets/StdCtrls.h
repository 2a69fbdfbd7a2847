#pragma once

#include "widgets/Controls.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vcl {

class TBasicAction;
enum class TActionProperty;
template <class TClient> class TClientActionLink;
class TListBoxView;

// A line of text, not focusable. With AutoSize (the default) a label grows to the size its
// caption needs, so that a font wider than the designed one does not cut the text off; it
// never shrinks below its bounds. A '&' in the caption marks the letter that focuses the
// focus control with Alt ("&&" shows one '&').
class TLabel : public TControl {
public:
  explicit TLabel(TComponent* owner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  void SetBounds(int left, int top, int width, int height) override;
  // The control that the caption's '&' letter focuses.
  void SetFocusControl(TControl* control);

private:
  QLabel* Label() const;
  void ShowCaption();
  void FitCaption();
  std::string FCaption;
  bool FAutoSize = true;
};

// A one-line edit box. Text gives back the bytes SetText gave, also bytes that are not UTF-8,
// for as long as the text shown is unchanged (see rtl/QtStrings.h).
class TEdit : public TControl {
public:
  explicit TEdit(TComponent* owner);

  std::string Text() const;
  // Runs OnChange when the text differs, as the user's typing does.
  void SetText(const std::string& text);
  // Where the selection (or, without one, the cursor) begins and how long it is, in bytes of
  // Text(), as the add-in counts positions in text.
  int SelStart() const;
  int SelLength() const;
  // Selects length bytes of Text() from start; a position inside a character counts as the
  // character's end.
  void SetSelection(int start, int length);
  void SelectAll();
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  // A box without its sunken border.
  void SetBorder(bool border);
  // The box takes its parent's background instead of the window colour of edit boxes.
  void SetParentColor(bool parentColor);

  void SetOnChange(rtl::TNotifyEvent handler) { FOnChange = std::move(handler); }

private:
  QLineEdit* Edit() const;
  int UnitsToBytes(int units) const;
  int BytesToUnits(int bytes) const;
  rtl::TNotifyEvent FOnChange;
  std::string FGiven;
  QString FGivenShown;
};

// What buttons, check boxes and radio buttons share: a caption, where '&' marks the letter
// that presses the control with Alt.
class TButtonControl : public TControl {
public:
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);

protected:
  TButtonControl(TComponent* owner, QAbstractButton* button);
  QAbstractButton* ButtonWidget() const;

private:
  std::string FCaption;
};

// A push button. Clicking it sets its form's modal result to the button's own (when not
// mrNone), then runs OnClick; the form closes once the handler is done and the result is
// still set. Enter presses the form's default button, Escape its cancel button.
//
// Linked to an action, the button takes the action's caption, enabled state and
// visibility, follows later changes of them, and a click without an OnClick of its own
// runs the action's Execute (which a disabled action refuses).
class TButton : public TButtonControl {
public:
  explicit TButton(TComponent* owner);
  ~TButton() override;

  bool Default() const { return FDefault; }
  void SetDefault(bool isDefault);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool isCancel) { FCancel = isCancel; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult result) { FModalResult = result; }
  void SetOnClick(rtl::TNotifyEvent handler) { FOnClick = std::move(handler); }

  TBasicAction* Action() const;
  // Links the button to the action (nullptr unlinks it; the button keeps what it copied).
  void SetAction(TBasicAction* action);

  // What a click of the user does (also when the button is disabled or hidden).
  void Click();

private:
  friend class TClientActionLink<TButton>;
  void ActionChanged(TActionProperty property);
  QPushButton* Button() const;
  std::unique_ptr<TClientActionLink<TButton>> FActionLink;
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
  rtl::TNotifyEvent FOnClick;
};

// A box the user ticks or clears (Space, or a click). OnClick runs whenever Checked
// changes, by the user or by SetChecked.
class TCheckBox : public TButtonControl {
public:
  explicit TCheckBox(TComponent* owner);

  bool Checked() const;
  void SetChecked(bool checked);
  void SetOnClick(rtl::TNotifyEvent handler) { FOnClick = std::move(handler); }

private:
  rtl::TNotifyEvent FOnClick;
};

// One of a set of choices: checking a radio button clears the others with the same parent,
// so that a form and each group box on it hold a set of their own. SetChecked(false) may
// leave a set with none checked. OnClick runs when the button becomes checked, by the user
// or by SetChecked. Tab stops at one button of a set, the checked one (before any is, the
// one that had the focus last); the arrow keys move the check within the set.
class TRadioButton : public TButtonControl {
public:
  explicit TRadioButton(TComponent* owner);

  void SetParent(TWinControl* parent) override;
  bool Checked() const;
  void SetChecked(bool checked);
  void SetOnClick(rtl::TNotifyEvent handler) { FOnClick = std::move(handler); }

private:
  void BecomeTheSetsTabStop();
  rtl::TNotifyEvent FOnClick;
};

// A frame with a caption around other controls, which have it as their parent and are
// placed relative to its top left corner, caption included, as designed. It has a place in
// the tab order, but Tab stops at the controls inside it, not at the box.
class TGroupBox : public TWinControl {
public:
  explicit TGroupBox(TComponent* owner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);

private:
  QGroupBox* Box() const;
  std::string FCaption;
};

// A list of Count rows whose texts it asks OnData for, only for the rows it draws (and for
// FindPrefix): a million rows cost what a few do, as there is no widget or item per row.
// Rows are numbered from 0. Indices outside the rows raise rtl::Exception.
//
// Before the list is first shown it has no size of its own on the screen: a row that is to
// be scrolled into view (or to the top) is scrolled there as the list is shown.
class TListBox : public TControl {
public:
  // The text of row index.
  using TDataEvent = std::function<std::string(int index)>;

  explicit TListBox(TComponent* owner);

  // The rows in view are drawn again with the new handler; the selection stays. A handler
  // that throws shows its row empty: drawing cannot stop to report it.
  void SetOnData(TDataEvent handler);
  int Count() const;
  // The rows are replaced by count others: none is selected or current, and the first is
  // at the top.
  void SetCount(int count);

  // The current row, where the keyboard acts; -1 for none.
  int ItemIndex() const;
  // Makes the row current and the only one selected, and scrolls it into view; -1 leaves
  // none current and none selected.
  void SetItemIndex(int index);

  // With MultiSelect the user selects several rows with Shift and Ctrl; without it (the
  // default) at most one row is selected.
  bool MultiSelect() const;
  void SetMultiSelect(bool multiSelect);
  bool Selected(int index) const;
  // Without MultiSelect, selecting a row clears the selection of the others.
  void SetSelected(int index, bool selected);
  // Adds the rows first to last, both included, to the selection; needs MultiSelect.
  void SelectRange(int first, int last);
  // Needs MultiSelect.
  void SelectAll();
  void ClearSelection();
  int SelCount() const;
  // In ascending order.
  std::vector<int> SelectedIndices() const;

  // The row at the top of the list.
  int TopIndex() const;
  void SetTopIndex(int index);
  // Scrolls as little as needed to show the row whole.
  void ScrollIntoView(int index);
  // The first row from start on whose text begins with text, without regard to the case of
  // ASCII letters; -1 for none.
  int FindPrefix(const std::string& text, int start = 0) const;

  // The user changed the current row or the selection, with the mouse or the keyboard; once
  // for each action, not for what the program changes.
  void SetOnClick(rtl::TNotifyEvent handler) { FOnClick = std::move(handler); }
  // The user double-clicked a row.
  void SetOnDblClick(rtl::TNotifyEvent handler) { FOnDblClick = std::move(handler); }

private:
  TListBoxView* View() const;
  void CheckIndex(int index) const;
  void CheckMultiSelect(const char* operation) const;
  rtl::TNotifyEvent FOnClick;
  rtl::TNotifyEvent FOnDblClick;
};

} // namespace vcl
