#pragma once

#include "rtl/Object.h"
#include "vcl/Component.h"
#include "vcl/ShortCut.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QKeyEvent;
class QWidget;

namespace vcl {

class TWinControl;

// The edges of its parent that a control keeps its distance to when the parent is resized.
// Left and right together stretch the control; neither keeps it where it was in proportion.
using TAnchors = std::uint8_t;
inline constexpr TAnchors akLeft = 1;
inline constexpr TAnchors akTop = 2;
inline constexpr TAnchors akRight = 4;
inline constexpr TAnchors akBottom = 8;

// Modal results, with the values of the class library they stand in for.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

// A key pressed in a control: its virtual key code (VK_RETURN, 'A', see ShortCut.h) and the
// modifiers held. A handler that sets key to 0 keeps the control from handling the key.
using TKeyEvent = std::function<void(rtl::TObject* sender, std::uint16_t& key, TShiftState shift)>;

// What a control asks of the form it stands on. The form answers; a control finds it through
// its parents' FormHost, so that controls need not know the form's class.
class TFormHost {
public:
  // What a button with a modal result does when clicked.
  virtual void SetModalResult(TModalResult result) = 0;
  // The focusable controls somewhere on the form, or their order, changed.
  virtual void ApplyTabOrder() = 0;

protected:
  ~TFormHost() = default;
};

// A control on a form, drawn by a Qt widget that it owns. Bounds are in pixels relative to
// the parent's client area, as designed. Controls need a QApplication; without one the
// constructor raises rtl::Exception.
//
// A control is owned (freed) by its owner and placed by its parent, usually the same form
// (the standard controls are in StdCtrls.h; a dialog makes its controls from a table, see
// FormDesign.h):
//   edName = new TEdit(this); edName->SetName("edName"); edName->SetParent(this);
//   edName->SetBounds(8, 9, 277, 21); edName->SetAnchors(akLeft | akTop | akRight);
class TControl : public TComponent {
public:
  ~TControl() override;

  QWidget* Widget() const;
  TWinControl* Parent() const { return FParent; }
  // Puts the control into parent's client area (nullptr takes it out); the control joins
  // the end of the parent's tab order.
  virtual void SetParent(TWinControl* parent);

  virtual int Left() const;
  virtual int Top() const;
  virtual int Width() const;
  virtual int Height() const;
  virtual void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

  TAnchors Anchors() const { return FAnchors; }
  // The distances are those the control has now.
  void SetAnchors(TAnchors anchors);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);

  // Whether the control can take the input focus at all (labels cannot).
  bool Focusable() const { return FFocusable; }
  // The position among the parent's focusable controls, 0 first; -1 for a control that is
  // not focusable or has no parent. Setting it moves the control and those after it.
  int TabOrder() const;
  void SetTabOrder(int order);
  // Whether Tab stops at the control; focusable controls are tab stops unless told.
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool tabStop);
  bool Focused() const;
  void SetFocus();

  // Runs when the control gets the input focus (it has it by then).
  void SetOnEnter(rtl::TNotifyEvent handler);
  // Runs before the control handles a key pressed while it has the focus.
  void SetOnKeyDown(TKeyEvent handler);
  // What the user's pressing the key does in this control, as if it had the focus:
  // OnKeyDown, then the control's own handling, then its parents' (Enter and Escape reach
  // the form). A dialog passes its edit box's arrow keys on to its list this way.
  void PressKey(std::uint16_t key, TShiftState shift = 0);

protected:
  // widget becomes the control's; focusable says whether it has a place in the tab order
  // (and takes the focus, unless told otherwise).
  TControl(TComponent* owner, QWidget* widget, bool focusable);

  // The form behaviour of the form the control stands on, or nullptr.
  TFormHost* Host() const;

  // Runs an event handler: an exception out of it is shown as the IDE shows a command's
  // (EAbort silently) instead of crossing the window system's event loop.
  static void CallHandler(const std::function<void()>& handler);

private:
  friend class TWinControl;
  // Where the anchors put the control for the parent's current client size.
  void FollowAnchors();
  void RememberPlace();
  // OnKeyDown for a key the widget is about to get; true when the handler took the key.
  bool KeyDown(const QKeyEvent& event);

  // Qt's parent widget deletes it with itself; the pointer tells.
  QPointer<QObject> FWidget;
  TWinControl* FParent = nullptr;
  TAnchors FAnchors = akLeft | akTop;
  bool FVisible = true;
  bool FFocusable;
  bool FTabStop;
  // The bounds and the parent's client size when they were last set: anchors work from them.
  int FPlaceLeft = 0, FPlaceTop = 0, FPlaceWidth = 0, FPlaceHeight = 0;
  int FPlaceParentWidth = 0, FPlaceParentHeight = 0;
  TKeyEvent FOnKeyDown;
  rtl::TNotifyEvent FOnEnter;
  // Children of the widget, which Qt deletes with it.
  QPointer<QObject> FKeyWatcher;
  QPointer<QObject> FEnterWatcher;
};

// A control that holds others: a form, a group box.
class TWinControl : public TControl {
public:
  ~TWinControl() override;

  virtual int ClientWidth() const;
  virtual int ClientHeight() const;
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }
  // The focusable controls of this parent in tab order.
  const std::vector<TControl*>& TabList() const { return FTabList; }

  // Moves every control to where its anchors want it for the current client size.
  void AlignControls();
  // Runs when the client area has changed size: aligns the controls.
  virtual void Resize();

protected:
  TWinControl(TComponent* owner, QWidget* widget, bool focusable);
  // The widget that child controls' widgets go into.
  virtual QWidget* ClientWidget() const { return Widget(); }
  // The form behaviour this control gives the controls on it: a form's own, nullptr for
  // a plain container, whose controls ask its parent.
  virtual TFormHost* FormHost() { return nullptr; }

private:
  friend class TControl;
  void Insert(TControl* control);
  void Remove(TControl* control);
  void TabOrderChanged();
  // This control's host, or the nearest of its parents'.
  TFormHost* ClosestHost();

  std::vector<TControl*> FControls;
  std::vector<TControl*> FTabList;
  // A child of the widget: a container inside another loses it with the outer one's widget.
  QPointer<QObject> FResizeWatcher;
};

} // namespace vcl
