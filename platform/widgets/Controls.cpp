/*
 * Puts the control classes on top of Qt widgets: placement by anchors, tab order, key codes and
 * event handlers. A container lists all its children, and separately the focusable ones in tab
 * order; SetParent keeps those lists and Qt's widget tree in step. Changes of tab order climb
 * through the parents to the nearest form host. Qt's events arrive through event filters, which
 * call the handlers or realign the children.
 */
#include "widgets/Controls.h"

#include "rtl/Exceptions.h"
#include "vcl/Dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace vcl {
namespace {

// Called from the constructor's initializer list, so a null widget ends construction before
// anything uses it.
QWidget* CheckedWidget(QWidget* widget) {
  if (widget == nullptr) throw rtl::Exception("A control needs a window system: no QApplication was made");
  return widget;
}

// Hands the widget's events to a function before the widget sees them; true from the
// function keeps them from the widget.
class TEventWatcher : public QObject {
public:
  // The watcher is a QObject child of the widget, so Qt deletes it along with the widget.
  TEventWatcher(QWidget* widget, std::function<bool(QEvent&)> watch) : QObject(widget), FWatch(std::move(watch)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override { return watched == parent() && FWatch(*event); }

private:
  std::function<bool(QEvent&)> FWatch;
};

struct TKeyCode {
  int qt;
  std::uint16_t vk;
};
// Qt's keys and the virtual key codes they stand for, besides letters, digits and F keys,
// which have the same order in both. The first row of a code is the key PressKey sends.
constexpr TKeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},     {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},  {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
};

// 0 for a key without a virtual key code.
std::uint16_t VirtualKey(int qtKey) {
  // Qt numbers digits and capital letters by their ASCII codes, as the virtual key codes do, so
  // the value passes unchanged.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    return static_cast<std::uint16_t>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<std::uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
  for (const TKeyCode& code : kKeyCodes)
    if (code.qt == qtKey) return code.vk;
  return 0;
}

// Qt::Key_unknown for a code without a key.
int QtKey(std::uint16_t vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  for (const TKeyCode& code : kKeyCodes)
    if (code.vk == vk) return code.qt;
  return Qt::Key_unknown;
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  return shift;
}

Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
  Qt::KeyboardModifiers modifiers;
  if (shift & ssShift) modifiers |= Qt::ShiftModifier;
  if (shift & ssCtrl) modifiers |= Qt::ControlModifier;
  if (shift & ssAlt) modifiers |= Qt::AltModifier;
  return modifiers;
}

} // namespace

TControl::TControl(TComponent* owner, QWidget* widget, bool focusable)
    : TComponent(owner), FWidget(CheckedWidget(widget)), FFocusable(focusable), FTabStop(focusable) {
  // StrongFocus accepts the focus by Tab and by click, NoFocus by neither.
  Widget()->setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
}

// Null once Qt has deleted the widget, since FWidget is a QPointer.
QWidget* TControl::Widget() const { return static_cast<QWidget*>(FWidget.data()); }

TControl::~TControl() {
  // Leaves the parent's lists first, so that no later alignment or tab order pass meets a freed
  // control.
  if (FParent != nullptr) FParent->Remove(this);
  FParent = nullptr;
  // The parent's widget may have taken this one with it already.
  delete FWidget.data();
}

// EAbort has its own clause ahead of the general one, which shows the message in a box.
void TControl::CallHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const rtl::EAbort&) {
  } catch (const std::exception& e) {
    MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw rtl::Exception("A control cannot be its own parent");
  if (FParent != nullptr) FParent->Remove(this);
  FParent = nullptr;
  // Qt's setParent moves a widget to (0, 0) and hides it, so the geometry is saved here and put
  // back, and the visibility is set again from FVisible.
  const QRect geometry = Widget()->geometry();
  Widget()->setParent(parent != nullptr ? parent->ClientWidget() : nullptr);
  Widget()->setGeometry(geometry);
  if (parent != nullptr) {
    // Set before Insert, which may make the form rework its tab order while this control is
    // already in the list.
    FParent = parent;
    parent->Insert(this);
    Widget()->setVisible(FVisible);
  }
  RememberPlace();
}

TFormHost* TControl::Host() const { return FParent != nullptr ? FParent->ClosestHost() : nullptr; }

int TControl::Left() const { return Widget()->x(); }
int TControl::Top() const { return Widget()->y(); }
int TControl::Width() const { return Widget()->width(); }
int TControl::Height() const { return Widget()->height(); }

void TControl::SetBounds(int left, int top, int width, int height) {
  Widget()->setGeometry(left, top, std::max(0, width), std::max(0, height));
  RememberPlace();
}

// Records the starting point for FollowAnchors. SetParent, SetBounds and SetAnchors renew it; a
// resize of the parent does not.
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

void TControl::FollowAnchors() {
  if (FParent == nullptr) return;
  // Differences are taken from the remembered sizes, not from the last resize, so repeated
  // resizing adds up no rounding errors.
  const int dx = FParent->ClientWidth() - FPlaceParentWidth;
  const int dy = FParent->ClientHeight() - FPlaceParentHeight;
  int left = FPlaceLeft, top = FPlaceTop, width = FPlaceWidth, height = FPlaceHeight;
  if ((FAnchors & akRight) != 0) {
    // If the parent grows from 300 to 400, dx is 100: a control at 8 with width 277 becomes 377
    // wide with both edges anchored, moves to 108 with akRight alone, and to 58 with neither.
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
  // Goes straight to the widget, because SetBounds would overwrite the remembered place with this
  // derived one.
  Widget()->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

// Qt also reports a widget as disabled while its parent widget is.
bool TControl::Enabled() const { return Widget()->isEnabled(); }
void TControl::SetEnabled(bool enabled) { Widget()->setEnabled(enabled); }

void TControl::SetVisible(bool visible) {
  // Remembered even when the widget is left alone, so that SetParent can apply it later.
  FVisible = visible;
  // A widget without a parent would become a window of its own.
  if (FParent != nullptr || !visible) Widget()->setVisible(visible);
}

int TControl::TabOrder() const {
  if (FParent == nullptr || !FFocusable) return -1;
  const auto& list = FParent->FTabList;
  // The search succeeds because Insert puts each focusable child in the list.
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::SetTabOrder(int order) {
  if (FParent == nullptr || !FFocusable) return;
  auto& list = FParent->FTabList;
  // Taken out first, so order counts the other controls: in A B C, moving A to 1 gives B A C, and
  // moving it to 9 is clamped to 2, the end.
  list.erase(std::find(list.begin(), list.end(), this));
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
  FParent->TabOrderChanged();
}

void TControl::SetTabStop(bool tabStop) {
  if (!FFocusable) return;
  FTabStop = tabStop;
  // ClickFocus lets Tab pass the control by while a click still focuses it; its place in the tab
  // order stays.
  Widget()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  if (FParent != nullptr) FParent->TabOrderChanged();
}

bool TControl::Focused() const { return Widget()->hasFocus(); }

void TControl::SetFocus() {
  if (FFocusable) Widget()->setFocus(Qt::OtherFocusReason);
}

void TControl::SetOnKeyDown(TKeyEvent handler) {
  FOnKeyDown = std::move(handler);
  // One watcher serves all later handlers, since it reads FOnKeyDown when a key arrives. A second
  // one would run the handler twice per key.
  if (FKeyWatcher == nullptr)
    FKeyWatcher = new TEventWatcher(Widget(), [this](QEvent& event) {
      return event.type() == QEvent::KeyPress && KeyDown(static_cast<const QKeyEvent&>(event));
    });
}

void TControl::SetOnEnter(rtl::TNotifyEvent handler) {
  FOnEnter = std::move(handler);
  if (FEnterWatcher == nullptr)
    FEnterWatcher = new TEventWatcher(Widget(), [this](QEvent& event) {
      // The event goes on to the widget in either case, which needs it for its own focus handling.
      if (event.type() == QEvent::FocusIn && FOnEnter) CallHandler([this] { FOnEnter(this); });
      return false;
    });
}

bool TControl::KeyDown(const QKeyEvent& event) {
  std::uint16_t key = VirtualKey(event.key());
  // Keys without a virtual key code go to the widget without asking the handler, as 0 is the mark
  // for a key that was taken.
  if (!FOnKeyDown || key == 0) return false;
  CallHandler([&] { FOnKeyDown(this, key, ShiftOf(event.modifiers())); });
  // The handler got key by reference; 0 now means it took the key, and the event filter then
  // withholds it from the widget.
  return key == 0;
}

void TControl::PressKey(std::uint16_t key, TShiftState shift) {
  const int qtKey = QtKey(key);
  if (qtKey == Qt::Key_unknown) throw rtl::Exception("No key has the virtual key code " + std::to_string(key));
  QString text;
  // Qt's edit widgets insert an event's text, not its key, so printable keys carry one: 'A' (65)
  // gives "a" (97) without Shift and "A" with it.
  if (qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) text = QChar(qtKey);
  else if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) text = QChar(shift & ssShift ? qtKey : qtKey + ('a' - 'A'));
  QKeyEvent press(QEvent::KeyPress, qtKey, ModifiersOf(shift), text);
  // sendEvent delivers at once and passes the event filters, so OnKeyDown has run when it returns.
  QCoreApplication::sendEvent(Widget(), &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, ModifiersOf(shift), text);
  QCoreApplication::sendEvent(Widget(), &release);
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget, bool focusable) : TControl(owner, widget, focusable) {
  FResizeWatcher = new TEventWatcher(Widget(), [this](QEvent& event) {
    // The children follow their anchors once the client area has its new size.
    if (event.type() == QEvent::Resize) Resize();
    // Lets the widget handle its own resize as well.
    return false;
  });
}

TWinControl::~TWinControl() {
  // The children may outlive this control for a moment (their owner frees them later).
  for (TControl* control : FControls) control->FParent = nullptr;
  // With their parent pointers cleared, children freed later do not call Remove on this control.
  FControls.clear();
  FTabList.clear();
  // The watcher's function calls Resize on this object, so it goes before the base destructor
  // deletes the widget.
  delete FResizeWatcher.data();
}

int TWinControl::ClientWidth() const { return ClientWidget()->width(); }
int TWinControl::ClientHeight() const { return ClientWidget()->height(); }

void TWinControl::AlignControls() {
  for (TControl* control : FControls) control->FollowAnchors();
}

void TWinControl::Resize() { AlignControls(); }

void TWinControl::Insert(TControl* control) {
  FControls.push_back(control);
  // Controls such as labels stay out of the tab list and cause no new tab order pass.
  if (control->Focusable()) {
    FTabList.push_back(control);
    TabOrderChanged();
  }
}

void TWinControl::Remove(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
}

// Host asks the parent's ClosestHost in turn, so the search climbs until a container has a form
// behaviour, or ends with nullptr at one without a parent.
TFormHost* TWinControl::ClosestHost() {
  if (TFormHost* host = FormHost()) return host;
  return Host();
}

void TWinControl::TabOrderChanged() {
  // Without a host above, only the lists change, so a container can be filled before it stands on
  // a form.
  if (TFormHost* host = ClosestHost()) host->ApplyTabOrder();
}

} // namespace vcl
