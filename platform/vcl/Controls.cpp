/*
 * Drives Qt widgets through the component library's controls. SetParent keeps two structures in
 * step: Qt's widget tree, and the parent's FControls and FTabList; the destructors take the links
 * apart again from either end. When a parent's widget changes size, an event filter calls Resize,
 * and AlignControls then has each child compute its place from the bounds that RememberPlace last
 * stored. Signals from edits and buttons reach the program's handlers through CallHandler.
 */
#include "vcl/Controls.h"

#include "rtl/Exceptions.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace vcl {
namespace {

// The explicit size keeps zero bytes inside the text, where a bare char pointer would end it.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string S(const QString& text) { return text.toUtf8().toStdString(); }

// Runs in TControl's initialiser list, so a null widget raises before any constructor body can use
// it.
QWidget* CheckedWidget(QWidget* widget) {
  if (widget == nullptr) throw rtl::Exception("A control needs a window system: no QApplication was made");
  return widget;
}

// Qt aborts the program when a widget is made without a QApplication; the null result lets
// CheckedWidget raise an exception instead.
template <class W> W* NewWidget() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  return new W();
}

// Tells its control when the widget's size changes, so that the children follow their anchors.
class TResizeWatcher : public QObject {
public:
  TResizeWatcher(QWidget* widget, TWinControl* control) : QObject(widget), FControl(control) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == parent()) FControl->Resize();
    // False passes the event on, so the widget still handles its own resize.
    return false;
  }

private:
  TWinControl* FControl;
};

} // namespace

TControl::TControl(TComponent* owner, QWidget* widget, bool focusable)
    : TComponent(owner), FWidget(CheckedWidget(widget)), FFocusable(focusable), FTabStop(focusable) {
  Widget()->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
}

QWidget* TControl::Widget() const { return static_cast<QWidget*>(FWidget.data()); }

// Leaving the parent's lists first keeps AlignControls from reaching a freed control. Deleting the
// widget also deletes child widgets still inside it; their controls' QPointers then turn null, and
// deleting null does nothing.
TControl::~TControl() {
  if (FParent != nullptr) FParent->Remove(this);
  FParent = nullptr;
  // The parent's widget may have taken this one with it already.
  delete FWidget.data();
}

void TControl::CallHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const rtl::EAbort&) {
  } catch (const std::exception& e) {
    MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
  }
}

void TControl::SetParent(TWinControl* parent) {
  // Setting the same parent again keeps the control's place in the tab order.
  if (parent == FParent) return;
  if (parent == this) throw rtl::Exception("A control cannot be its own parent");
  if (FParent != nullptr) FParent->Remove(this);
  FParent = nullptr;
  // Qt hides a reparented widget and moves it to (0, 0), so the geometry is saved here and
  // restored, and the visibility is applied again below.
  const QRect geometry = Widget()->geometry();
  Widget()->setParent(parent != nullptr ? parent->ClientWidget() : nullptr);
  Widget()->setGeometry(geometry);
  if (parent != nullptr) {
    FParent = parent;
    parent->Insert(this);
    Widget()->setVisible(FVisible);
  }
  RememberPlace();
}

// The search starts at the parent, so a form does not find itself.
TForm* TControl::ParentForm() const {
  for (TWinControl* p = FParent; p != nullptr; p = p->FParent)
    if (auto* form = dynamic_cast<TForm*>(p)) return form;
  return nullptr;
}

int TControl::Left() const { return Widget()->x(); }
int TControl::Top() const { return Widget()->y(); }
int TControl::Width() const { return Widget()->width(); }
int TControl::Height() const { return Widget()->height(); }

void TControl::SetBounds(int left, int top, int width, int height) {
  Widget()->setGeometry(left, top, std::max(0, width), std::max(0, height));
  RememberPlace();
}

void TControl::RememberPlace() {
  FPlaceLeft = Widget()->x();
  FPlaceTop = Widget()->y();
  FPlaceWidth = Widget()->width();
  FPlaceHeight = Widget()->height();
  FPlaceParentWidth = FParent != nullptr ? FParent->ClientWidth() : 0;
  FPlaceParentHeight = FParent != nullptr ? FParent->ClientHeight() : 0;
}

void TControl::SetAnchors(TAnchors anchors) {
  FAnchors = anchors;
  RememberPlace();
}

// Starts from the remembered place, not the current one, so that rounding does not add up over
// many resizes. Example: left 8 and width 277 in a parent that grows from 300 to 340 give dx 40.
// Left and right anchors make the width 317, right alone makes left 48, and neither makes left 28.
void TControl::FollowAnchors() {
  if (FParent == nullptr) return;
  const int dx = FParent->ClientWidth() - FPlaceParentWidth;
  const int dy = FParent->ClientHeight() - FPlaceParentHeight;
  int left = FPlaceLeft, top = FPlaceTop, width = FPlaceWidth, height = FPlaceHeight;
  if ((FAnchors & akRight) != 0) {
    if ((FAnchors & akLeft) != 0) width += dx;
    else left += dx;
  } else if ((FAnchors & akLeft) == 0) {
    left += dx / 2;
  }
  if ((FAnchors & akBottom) != 0) {
    if ((FAnchors & akTop) != 0) height += dy;
    else top += dy;
  } else if ((FAnchors & akTop) == 0) {
    top += dy / 2;
  }
  // Bypasses SetBounds, whose RememberPlace would make this the new reference: a control squeezed
  // to width 0 would not get its old width back when the parent grows again.
  Widget()->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

bool TControl::Enabled() const { return Widget()->isEnabled(); }
void TControl::SetEnabled(bool enabled) { Widget()->setEnabled(enabled); }

void TControl::SetVisible(bool visible) {
  // Kept even without a parent; SetParent applies it once there is one.
  FVisible = visible;
  // A widget without a parent would become a window of its own.
  if (FParent != nullptr || !visible) Widget()->setVisible(visible);
}

int TControl::TabOrder() const {
  if (FParent == nullptr || !FFocusable) return -1;
  const auto& list = FParent->FTabList;
  // Insert has put every focusable child into FTabList, so the search succeeds. SetTabOrder relies
  // on this too, since erasing end() is undefined.
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::SetTabOrder(int order) {
  if (FParent == nullptr || !FFocusable) return;
  auto& list = FParent->FTabList;
  list.erase(std::find(list.begin(), list.end(), this));
  // The control is already out of the list here, so the size is the last valid position: among
  // four controls, order 9 becomes 3.
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
  FParent->TabOrderChanged();
}

void TControl::SetTabStop(bool tabStop) {
  if (!FFocusable) return;
  FTabStop = tabStop;
  // ClickFocus makes Tab skip the control while the mouse and SetFocus still reach it.
  Widget()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  if (FParent != nullptr) FParent->TabOrderChanged();
}

bool TControl::Focused() const { return Widget()->hasFocus(); }

void TControl::SetFocus() {
  if (FFocusable) Widget()->setFocus(Qt::OtherFocusReason);
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget, bool focusable) : TControl(owner, widget, focusable) {
  FResizeWatcher = new TResizeWatcher(Widget(), this);
}

// Clearing FParent keeps a child that is destroyed later from calling Remove on an object that is
// gone.
TWinControl::~TWinControl() {
  // The children may outlive this control for a moment (their owner frees them later).
  for (TControl* control : FControls) control->FParent = nullptr;
  FControls.clear();
  FTabList.clear();
  delete FResizeWatcher;
}

int TWinControl::ClientWidth() const { return ClientWidget()->width(); }
int TWinControl::ClientHeight() const { return ClientWidget()->height(); }

void TWinControl::AlignControls() {
  for (TControl* control : FControls) control->FollowAnchors();
}

void TWinControl::Resize() { AlignControls(); }

void TWinControl::Insert(TControl* control) {
  FControls.push_back(control);
  if (control->Focusable()) {
    FTabList.push_back(control);
    TabOrderChanged();
  }
}

// Only compares pointers, as ~TControl calls it when the derived part of the control is already
// destroyed. A control missing from a list, such as a label from FTabList, changes nothing there.
void TWinControl::Remove(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
}

// A form has to be tested for itself first, because ParentForm looks only at the parents above.
void TWinControl::TabOrderChanged() {
  if (TForm* form = dynamic_cast<TForm*>(this) ? static_cast<TForm*>(this) : ParentForm()) form->ApplyTabOrder();
}

TLabel::TLabel(TComponent* owner) : TControl(owner, NewWidget<QLabel>(), false) {
  // By default QLabel guesses the format and would take a caption that looks like HTML as markup.
  Label()->setTextFormat(Qt::PlainText);
  Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QLabel* TLabel::Label() const { return static_cast<QLabel*>(Widget()); }
std::string TLabel::Caption() const { return S(Label()->text()); }
void TLabel::SetCaption(const std::string& caption) {
  Label()->setText(Q(caption));
  FitCaption();
}

// Switching it off keeps the size the label has already grown to.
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
  // Calls the base version because the label's own SetBounds would come back here. Each side grows
  // separately: a 60 by 17 label that needs 90 by 16 becomes 90 by 17.
  TControl::SetBounds(Left(), Top(), std::max(Width(), needed.width()), std::max(Height(), needed.height()));
}
void TLabel::SetFocusControl(TControl* control) { Label()->setBuddy(control != nullptr ? control->Widget() : nullptr); }

TEdit::TEdit(TComponent* owner) : TControl(owner, NewWidget<QLineEdit>(), true) {
  // FOnChange is read at each signal, so the handler can be set or replaced later without
  // connecting again.
  QObject::connect(Edit(), &QLineEdit::textChanged, Edit(), [this](const QString&) {
    if (FOnChange) CallHandler([this] { FOnChange(this); });
  });
}

QLineEdit* TEdit::Edit() const { return static_cast<QLineEdit*>(Widget()); }
std::string TEdit::Text() const { return S(Edit()->text()); }
void TEdit::SetText(const std::string& text) { Edit()->setText(Q(text)); }

// Qt reports -1 as the selection start when nothing is selected, hence the cursor position.
int TEdit::SelStart() const {
  return Edit()->hasSelectedText() ? Edit()->selectionStart() : Edit()->cursorPosition();
}

// Counts UTF-16 units, not the bytes of Text(): a selected é counts 1 here but takes two bytes
// there.
int TEdit::SelLength() const { return Edit()->hasSelectedText() ? static_cast<int>(Edit()->selectedText().size()) : 0; }

void TEdit::SetSelection(int start, int length) {
  if (length > 0) Edit()->setSelection(start, length);
  else Edit()->setCursorPosition(start);
}

void TEdit::SelectAll() { Edit()->selectAll(); }
bool TEdit::ReadOnly() const { return Edit()->isReadOnly(); }
void TEdit::SetReadOnly(bool readOnly) { Edit()->setReadOnly(readOnly); }
void TEdit::SetBorder(bool border) { Edit()->setFrame(border); }

TButton::TButton(TComponent* owner) : TControl(owner, NewWidget<QPushButton>(), true) {
  Button()->setAutoDefault(true);
  QObject::connect(Button(), &QPushButton::clicked, Button(), [this] { Click(); });
}

QPushButton* TButton::Button() const { return static_cast<QPushButton*>(Widget()); }
std::string TButton::Caption() const { return S(Button()->text()); }
void TButton::SetCaption(const std::string& caption) { Button()->setText(Q(caption)); }

void TButton::SetDefault(bool isDefault) {
  FDefault = isDefault;
  Button()->setDefault(isDefault);
}

void TButton::Click() {
  TForm* form = ParentForm();
  // Set before the handler runs, so that OnClick can still change the form's result, for instance
  // back to mrNone to keep the form open.
  if (form != nullptr && FModalResult != mrNone) form->SetModalResult(FModalResult);
  if (FOnClick) CallHandler([this] { FOnClick(this); });
}

} // namespace vcl
