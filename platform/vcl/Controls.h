#pragma once

#include "rtl/Object.h"
#include "vcl/Component.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vcl {

class TWinControl;
class TForm;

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

// A control on a form, drawn by a Qt widget that it owns. Bounds are in pixels relative to
// the parent's client area, as designed. Controls need a QApplication; without one the
// constructor raises rtl::Exception.
//
// A control is owned (freed) by its owner and placed by its parent, usually the same form:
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
  // The form the control stands on, or nullptr.
  TForm* ParentForm() const;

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

protected:
  // widget becomes the control's; focusable says whether it takes the focus.
  TControl(TComponent* owner, QWidget* widget, bool focusable);

  // Runs an event handler: an exception out of it is shown as the IDE shows a command's
  // (EAbort silently) instead of crossing the window system's event loop.
  static void CallHandler(const std::function<void()>& handler);

private:
  friend class TWinControl;
  // Where the anchors put the control for the parent's current client size.
  void FollowAnchors();
  void RememberPlace();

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

private:
  friend class TControl;
  void Insert(TControl* control);
  void Remove(TControl* control);
  void TabOrderChanged();

  std::vector<TControl*> FControls;
  std::vector<TControl*> FTabList;
  QObject* FResizeWatcher = nullptr;
};

// A line of text, not focusable. With AutoSize (the default) a label grows to the size its
// caption needs, so that a font wider than the designed one does not cut the text off; it
// never shrinks below its bounds.
class TLabel : public TControl {
public:
  explicit TLabel(TComponent* owner);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  void SetBounds(int left, int top, int width, int height) override;
  // The control that the caption's '&' letter focuses.
  void SetFocusControl(TControl* control);

private:
  QLabel* Label() const;
  void FitCaption();
  bool FAutoSize = true;
};

// A one-line edit box.
class TEdit : public TControl {
public:
  explicit TEdit(TComponent* owner);

  std::string Text() const;
  // Runs OnChange when the text differs, as the user's typing does.
  void SetText(const std::string& text);
  int SelStart() const;
  int SelLength() const;
  // Selects length characters from start (character counts of the text).
  void SetSelection(int start, int length);
  void SelectAll();
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  // A box without its sunken border.
  void SetBorder(bool border);

  void SetOnChange(rtl::TNotifyEvent handler) { FOnChange = std::move(handler); }

private:
  QLineEdit* Edit() const;
  rtl::TNotifyEvent FOnChange;
};

// A push button. Clicking it sets its form's modal result to the button's own (when not
// mrNone), then runs OnClick; the form closes once the handler is done and the result is
// still set. Enter presses the form's default button, Escape its cancel button.
class TButton : public TControl {
public:
  explicit TButton(TComponent* owner);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Default() const { return FDefault; }
  void SetDefault(bool isDefault);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool isCancel) { FCancel = isCancel; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult result) { FModalResult = result; }
  void SetOnClick(rtl::TNotifyEvent handler) { FOnClick = std::move(handler); }

  // What a click of the user does (also when the button is disabled or hidden).
  void Click();

private:
  QPushButton* Button() const;
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
  rtl::TNotifyEvent FOnClick;
};

} // namespace vcl
