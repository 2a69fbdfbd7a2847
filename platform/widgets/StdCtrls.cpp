#include "widgets/StdCtrls.h"

#include "rtl/Exceptions.h"
#include "rtl/QtStrings.h"
#include "rtl/TextCase.h"
#include "vcl/Actions.h"
#include "widgets/NewWidget.h"
#include "widgets/RowsView.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <optional>

namespace vcl {
namespace {

using rtl::FromQString;
using rtl::ToQString;

// The rows of a list box: a count and a function that gives a row's text when it is drawn.
class TListBoxModel : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;

  int Count() const { return FCount; }
  void Replace(int count) {
    beginResetModel();
    FCount = count;
    endResetModel();
  }
  std::string Text(int row) const { return FOnData ? FOnData(row) : std::string(); }
  // The first row in [start, end) whose text begins with prefix, ASCII case ignored; -1.
  int FindPrefix(const std::string& prefix, int start, int end) const {
    for (int row = start; row < end; ++row) {
      const std::string item = Text(row);
      if (item.size() >= prefix.size() && rtl::SameText(std::string_view(item).substr(0, prefix.size()), prefix))
        return row;
    }
    return -1;
  }
  void SetOnData(TListBox::TDataEvent handler) {
    FOnData = std::move(handler);
    if (FCount > 0) emit dataChanged(index(0), index(FCount - 1), {Qt::DisplayRole});
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FCount; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    try {
      return ToQString(Text(index.row()));
    } catch (const std::exception&) {
      return QString();
    }
  }

private:
  int FCount = 0;
  TListBox::TDataEvent FOnData;
};

// The exclusive set of the radio buttons in a widget. Qt's own sets (auto-exclusive buttons)
// take in the radio buttons inside the widget's group boxes too.
QButtonGroup& RadioSetOf(QWidget& parent) {
  auto* set = parent.findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
  return set != nullptr ? *set : *new QButtonGroup(&parent);
}

} // namespace

// The list box's view. It tells which changes of the current row and the selection the user
// made (one call of OnUserChange for each mouse or key action that changed something), and
// keeps a scroll that was asked for before it was shown until it is.
class TListBoxView : public TRowsView {
public:
  TListBoxView() {
    setModel(new TListBoxModel(this));
    setTabKeyNavigation(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    const auto changed = [this] {
      if (FUserActing) FUserChanged = true;
    };
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, changed);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
  }

  TListBoxModel& Rows() const { return *static_cast<TListBoxModel*>(model()); }
  QModelIndex Row(int row) const { return Rows().index(row); }

  void ScrollTo(int row, ScrollHint hint) {
    if (isVisible()) scrollTo(Row(row), hint);
    else FPendingScroll = {row, hint};
  }
  int TopRow() const {
    if (!isVisible()) return FPendingScroll && FPendingScroll->hint == PositionAtTop ? FPendingScroll->row : 0;
    return TRowsView::TopRow();
  }
  void ForgetPendingScroll() { FPendingScroll.reset(); }

  std::function<void()> OnUserChange;

protected:
  void showEvent(QShowEvent* event) override {
    TRowsView::showEvent(event);
    if (!FPendingScroll) return;
    updateGeometries();
    scrollTo(Row(FPendingScroll->row), FPendingScroll->hint);
    FPendingScroll.reset();
  }
  void mousePressEvent(QMouseEvent* event) override {
    AsTheUser([&] { TRowsView::mousePressEvent(event); });
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    AsTheUser([&] { TRowsView::mouseMoveEvent(event); });
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    AsTheUser([&] { TRowsView::mouseReleaseEvent(event); });
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    AsTheUser([&] { TRowsView::mouseDoubleClickEvent(event); });
  }
  void keyPressEvent(QKeyEvent* event) override {
    AsTheUser([&] { TRowsView::keyPressEvent(event); });
  }
  // Letters typed in the list go to the next row that begins with them, keys typed within
  // the keyboard interval making one word, as Qt's own search does. Qt's reads every row
  // as a QString through the model for every key: half a second over a million rows,
  // longer than the interval, so no word was ever joined.
  void keyboardSearch(const QString& search) override {
    const int count = Rows().Count();
    if (search.isEmpty() || count == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastSearchKey > std::chrono::milliseconds(QApplication::keyboardInputInterval())) FTyped.clear();
    FLastSearchKey = now;
    const std::string key = FromQString(search);
    // The same letter again moves on to the next row with it, as a list's search does.
    const bool again = FTyped == key;
    FTyped = again ? key : FTyped + key;
    const int current = std::max(0, currentIndex().row());
    const int start = again || FTyped.size() == key.size() ? (current + 1) % count : current;
    int row = -1;
    try {
      row = Rows().FindPrefix(FTyped, start, count);
      if (row < 0) row = Rows().FindPrefix(FTyped, 0, start);
    } catch (const std::exception&) {
      return; // a row whose text cannot be had is never a match to go to
    }
    if (row < 0) return;
    selectionModel()->setCurrentIndex(Row(row), QItemSelectionModel::ClearAndSelect);
    scrollTo(Row(row), EnsureVisible);
  }

private:
  template <class F> void AsTheUser(F action) {
    if (FUserActing) {
      action();
      return;
    }
    FUserActing = true;
    FUserChanged = false;
    action();
    FUserActing = false;
    if (FUserChanged && OnUserChange) OnUserChange();
  }

  struct TScroll {
    int row;
    ScrollHint hint;
  };
  std::optional<TScroll> FPendingScroll;
  bool FUserActing = false;
  bool FUserChanged = false;
  std::string FTyped;
  std::chrono::steady_clock::time_point FLastSearchKey;
};

TLabel::TLabel(TComponent* owner) : TControl(owner, NewWidget<QLabel>(), false) {
  Label()->setTextFormat(Qt::PlainText);
  Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QLabel* TLabel::Label() const { return static_cast<QLabel*>(Widget()); }

void TLabel::SetCaption(const std::string& caption) {
  FCaption = caption;
  ShowCaption();
}

void TLabel::ShowCaption() {
  // With a focus control Qt underlines the '&' letter; without one it would show the '&',
  // where the class library shows the letter alone.
  QString shown = ToQString(FCaption);
  if (Label()->buddy() == nullptr) {
    QString plain;
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (shown[i] == u'&' && i + 1 < shown.size()) ++i;
      plain += shown[i];
    }
    shown = plain;
  }
  Label()->setText(shown);
  FitCaption();
}

void TLabel::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  FitCaption();
}

void TLabel::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  FitCaption();
}

void TLabel::FitCaption() {
  if (!FAutoSize) return;
  const QSize needed = Label()->sizeHint();
  if (needed.width() <= Width() && needed.height() <= Height()) return;
  TControl::SetBounds(Left(), Top(), std::max(Width(), needed.width()), std::max(Height(), needed.height()));
}

void TLabel::SetFocusControl(TControl* control) {
  Label()->setBuddy(control != nullptr ? control->Widget() : nullptr);
  ShowCaption();
}

TEdit::TEdit(TComponent* owner) : TControl(owner, NewWidget<QLineEdit>(), true) {
  QObject::connect(Edit(), &QLineEdit::textChanged, Edit(), [this](const QString&) {
    if (FOnChange) CallHandler([this] { FOnChange(this); });
  });
}

QLineEdit* TEdit::Edit() const { return static_cast<QLineEdit*>(Widget()); }

std::string TEdit::Text() const {
  const QString shown = Edit()->text();
  return shown == FGivenShown ? FGiven : FromQString(shown);
}

void TEdit::SetText(const std::string& text) {
  // Set before the widget's text, which runs OnChange, whose handler may ask for Text.
  FGiven = text;
  FGivenShown = ToQString(text);
  Edit()->setText(FGivenShown);
}

// Qt counts UTF-16 units; the add-in counts bytes of Text(), which may be the bytes the box
// was given, where Qt shows each byte that is no UTF-8 as one U+FFFD of three. A character
// outside the basic plane is two units.
int TEdit::UnitsToBytes(int units) const {
  const std::string text = Text();
  std::size_t at = 0;
  for (int unit = 0; unit < units && at < text.size();) {
    const std::size_t length = rtl::Utf8CharLength(text, at);
    unit += length == 4 ? 2 : 1;
    at += length;
  }
  return static_cast<int>(at);
}

int TEdit::BytesToUnits(int bytes) const {
  const std::string text = Text();
  const auto count = static_cast<std::size_t>(std::clamp(bytes, 0, static_cast<int>(text.size())));
  int units = 0;
  for (std::size_t at = 0; at < count;) {
    const std::size_t length = rtl::Utf8CharLength(text, at);
    units += length == 4 ? 2 : 1;
    at += length;
  }
  return units;
}

int TEdit::SelStart() const {
  return UnitsToBytes(Edit()->hasSelectedText() ? Edit()->selectionStart() : Edit()->cursorPosition());
}

int TEdit::SelLength() const {
  if (!Edit()->hasSelectedText()) return 0;
  const int start = Edit()->selectionStart();
  return UnitsToBytes(start + Edit()->selectionLength()) - UnitsToBytes(start);
}

void TEdit::SetSelection(int start, int length) {
  const int first = BytesToUnits(start);
  if (length > 0) Edit()->setSelection(first, BytesToUnits(start + length) - first);
  else Edit()->setCursorPosition(first);
}

void TEdit::SelectAll() { Edit()->selectAll(); }
bool TEdit::ReadOnly() const { return Edit()->isReadOnly(); }
void TEdit::SetReadOnly(bool readOnly) { Edit()->setReadOnly(readOnly); }
void TEdit::SetBorder(bool border) { Edit()->setFrame(border); }

void TEdit::SetParentColor(bool parentColor) {
  QPalette palette = Edit()->palette();
  const QPalette standard = Edit()->style()->standardPalette();
  palette.setColor(QPalette::Base, parentColor ? palette.color(QPalette::Window) : standard.color(QPalette::Base));
  Edit()->setPalette(palette);
}

TButtonControl::TButtonControl(TComponent* owner, QAbstractButton* button) : TControl(owner, button, true) {}

QAbstractButton* TButtonControl::ButtonWidget() const { return static_cast<QAbstractButton*>(Widget()); }

void TButtonControl::SetCaption(const std::string& caption) {
  FCaption = caption;
  ButtonWidget()->setText(ToQString(caption));
}

TButton::TButton(TComponent* owner) : TButtonControl(owner, NewWidget<QPushButton>()) {
  Button()->setAutoDefault(true);
  QObject::connect(Button(), &QPushButton::clicked, Button(), [this] { Click(); });
}

TButton::~TButton() = default;

TBasicAction* TButton::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TButton::SetAction(TBasicAction* action) {
  TClientActionLink<TButton>::Link(FActionLink, this, action,
                                   {TActionProperty::Caption, TActionProperty::Enabled, TActionProperty::Visible});
}

void TButton::ActionChanged(TActionProperty property) {
  const auto* action = dynamic_cast<const TCustomAction*>(Action());
  if (action == nullptr) return;
  switch (property) {
  case TActionProperty::Caption: SetCaption(action->Caption()); break;
  case TActionProperty::Enabled: SetEnabled(action->Enabled()); break;
  case TActionProperty::Visible: SetVisible(action->Visible()); break;
  default: break;
  }
}

QPushButton* TButton::Button() const { return static_cast<QPushButton*>(Widget()); }

void TButton::SetDefault(bool isDefault) {
  FDefault = isDefault;
  Button()->setDefault(isDefault);
}

void TButton::Click() {
  if (FModalResult != mrNone)
    if (TFormHost* host = Host()) host->SetModalResult(FModalResult);
  if (FOnClick) CallHandler([this] { FOnClick(this); });
  else if (FActionLink) CallHandler([this] { FActionLink->Execute(); });
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner, NewWidget<QCheckBox>()) {
  QObject::connect(ButtonWidget(), &QAbstractButton::toggled, ButtonWidget(), [this](bool) {
    if (FOnClick) CallHandler([this] { FOnClick(this); });
  });
}

bool TCheckBox::Checked() const { return ButtonWidget()->isChecked(); }
void TCheckBox::SetChecked(bool checked) { ButtonWidget()->setChecked(checked); }

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner, NewWidget<QRadioButton>()) {
  // The parent's set makes the buttons exclusive.
  ButtonWidget()->setAutoExclusive(false);
  QObject::connect(ButtonWidget(), &QAbstractButton::toggled, ButtonWidget(), [this](bool checked) {
    if (!checked) return;
    BecomeTheSetsTabStop();
    if (FOnClick) CallHandler([this] { FOnClick(this); });
  });
}

void TRadioButton::SetParent(TWinControl* parent) {
  if (QButtonGroup* set = ButtonWidget()->group()) set->removeButton(ButtonWidget());
  TButtonControl::SetParent(parent);
  if (parent != nullptr) RadioSetOf(*ButtonWidget()->parentWidget()).addButton(ButtonWidget());
}

bool TRadioButton::Checked() const { return ButtonWidget()->isChecked(); }

void TRadioButton::SetChecked(bool checked) {
  QAbstractButton* button = ButtonWidget();
  QButtonGroup* set = button->group();
  if (checked || !button->isChecked() || set == nullptr) {
    button->setChecked(checked);
    return;
  }
  // Qt keeps the checked button of an exclusive set checked; the class library lets the
  // program clear it.
  set->setExclusive(false);
  button->setChecked(false);
  set->setExclusive(true);
}

void TRadioButton::BecomeTheSetsTabStop() {
  // Qt moves the set's one tab stop to the button that takes the focus; this moves it to the
  // button that becomes checked, also by the program.
  QButtonGroup* set = ButtonWidget()->group();
  if (set == nullptr) return;
  for (QAbstractButton* button : set->buttons()) {
    const int policy = button->focusPolicy();
    const bool stop = button == ButtonWidget() && TabStop();
    button->setFocusPolicy(static_cast<Qt::FocusPolicy>(stop ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
  }
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, NewWidget<QGroupBox>(), true) {
  SetTabStop(false);
  Widget()->setFocusPolicy(Qt::NoFocus);
}

QGroupBox* TGroupBox::Box() const { return static_cast<QGroupBox*>(Widget()); }

void TGroupBox::SetCaption(const std::string& caption) {
  FCaption = caption;
  Box()->setTitle(ToQString(caption));
}

TListBox::TListBox(TComponent* owner) : TControl(owner, NewWidget<TListBoxView>(), true) {
  View()->OnUserChange = [this] {
    if (FOnClick) CallHandler([this] { FOnClick(this); });
  };
  QObject::connect(View(), &QAbstractItemView::doubleClicked, View(), [this](const QModelIndex&) {
    if (FOnDblClick) CallHandler([this] { FOnDblClick(this); });
  });
}

TListBoxView* TListBox::View() const { return static_cast<TListBoxView*>(Widget()); }

void TListBox::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ") in " + Name());
}

void TListBox::CheckMultiSelect(const char* operation) const {
  if (!MultiSelect()) throw rtl::Exception(std::string(operation) + " needs MultiSelect, which " + Name() + " does not have");
}

void TListBox::SetOnData(TDataEvent handler) { View()->Rows().SetOnData(std::move(handler)); }
int TListBox::Count() const { return View()->Rows().Count(); }

void TListBox::SetCount(int count) {
  if (count < 0) throw rtl::Exception("A list cannot have " + std::to_string(count) + " rows");
  View()->ForgetPendingScroll();
  View()->Rows().Replace(count);
  View()->scrollToTop();
}

int TListBox::ItemIndex() const {
  // As in the class library: with MultiSelect the row that has the keyboard, without it the
  // selected row (the list's focus puts the keyboard on the first row before any is chosen).
  if (MultiSelect()) return View()->currentIndex().row();
  const QModelIndexList selected = View()->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index) {
  if (index == -1) {
    View()->selectionModel()->clear();
    return;
  }
  CheckIndex(index);
  View()->selectionModel()->setCurrentIndex(View()->Row(index), QItemSelectionModel::ClearAndSelect);
  View()->ScrollTo(index, QAbstractItemView::EnsureVisible);
}

bool TListBox::MultiSelect() const { return View()->selectionMode() == QAbstractItemView::ExtendedSelection; }

void TListBox::SetMultiSelect(bool multiSelect) {
  View()->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  if (!multiSelect && SelCount() > 1) View()->selectionModel()->clearSelection();
}

bool TListBox::Selected(int index) const {
  CheckIndex(index);
  return View()->selectionModel()->isSelected(View()->Row(index));
}

void TListBox::SetSelected(int index, bool selected) {
  CheckIndex(index);
  QItemSelectionModel::SelectionFlags flags = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
  if (selected && !MultiSelect()) flags = QItemSelectionModel::ClearAndSelect;
  View()->selectionModel()->select(View()->Row(index), flags);
}

void TListBox::SelectRange(int first, int last) {
  CheckMultiSelect("SelectRange");
  CheckIndex(first);
  CheckIndex(last);
  if (first > last) std::swap(first, last);
  View()->selectionModel()->select(QItemSelection(View()->Row(first), View()->Row(last)),
                                   QItemSelectionModel::Select);
}

void TListBox::SelectAll() {
  CheckMultiSelect("SelectAll");
  if (Count() > 0) SelectRange(0, Count() - 1);
}

void TListBox::ClearSelection() { View()->selectionModel()->clearSelection(); }

int TListBox::SelCount() const { return static_cast<int>(SelectedIndices().size()); }

std::vector<int> TListBox::SelectedIndices() const {
  // The ranges of a selection that grew piece by piece may overlap.
  std::vector<int> rows;
  for (const QItemSelectionRange& range : View()->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

int TListBox::TopIndex() const { return View()->TopRow(); }

void TListBox::SetTopIndex(int index) {
  CheckIndex(index);
  View()->ScrollTo(index, QAbstractItemView::PositionAtTop);
}

void TListBox::ScrollIntoView(int index) {
  CheckIndex(index);
  View()->ScrollTo(index, QAbstractItemView::EnsureVisible);
}

int TListBox::FindPrefix(const std::string& text, int start) const {
  const TListBoxModel& rows = View()->Rows();
  if (start != rows.Count()) CheckIndex(start);
  return rows.FindPrefix(text, start, rows.Count());
}

} // namespace vcl
