#pragma once

#include "widgets/Controls.h"
// A dialog's code reaches its buttons and edit boxes with its form, as in the class library.
#include "widgets/StdCtrls.h"

#include <string>

class QDialog;
class QFont;

namespace vcl {

// A dialog border cannot be resized; a sizeable one can, down to the form's minimum size.
// Neither has minimise or maximise buttons.
enum class TFormBorderStyle { bsDialog, bsSizeable };
// Where the form opens: at its designed Left and Top, or in the middle of the screen.
enum class TPosition { poDesigned, poScreenCenter };

// A font by name and size in points at 96 pixels per inch. A name that the system does not
// have falls back to a sans-serif face that Linux has.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;
};

// The window system's font for it, with the fallbacks.
QFont ToQFont(const TFont& font);

// A window's outer bounds on the screen, right and bottom excluded.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// The edge or corner of a window that the user drags, as the window system numbers them.
enum TSizingEdge : int {
  WMSZ_LEFT = 1, WMSZ_RIGHT, WMSZ_TOP, WMSZ_TOPLEFT, WMSZ_TOPRIGHT, WMSZ_BOTTOM, WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT
};

// The base of the add-in's dialogs. A dialog class builds its design in its constructor:
// caption, border, client or outer size, position, font, then its controls from the table
// of their design (FormDesign.h), which the form owns and frees:
//
//   SetCaption("Select Directory");
//   SetBorderStyle(TFormBorderStyle::bsDialog);
//   SetClientSize(346, 84);
//   SetPosition(TPosition::poScreenCenter);
//   const TControlDesign design[] = {
//       {.Field = btnOK, .Name = "btnOK", .Text = "OK", .Bounds = {185, 53, 75, 25},
//        .Default = true, .ModalResult = mrOk},
//   };
//   CreateControls(*this, design);
//
// Width and Height are the outer size, frame and caption included, with the frame of the
// platform the designs were made for (ClientWidth + 2 * FrameSize(), ClientHeight +
// CaptionHeight() + 2 * FrameSize()), so remembered sizes mean the same everywhere.
//
// ShowModal shows the form until its modal result is set: by a button with a modal result,
// by SetModalResult, by Escape (the cancel button's click, or mrCancel without one) or by
// closing the window (mrCancel). The first tab stop in tab order has the focus when it opens.
// When a responder is installed (vcl::SetUserResponder, Dialogs.h), the form is answered in
// the user's place: by its AnswerModalForm once the form is up, from the form's modal loop,
// when it is a TFormResponder too, else with mrCancel, as nobody sits at the screen then.
class TForm : public TWinControl, private TFormHost {
public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  QDialog* Window() const;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition position) { FPosition = position; }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& font);

  int FrameSize() const;
  int CaptionHeight() const;

  // The outer bounds on the screen.
  int Left() const override;
  int Top() const override;
  int Width() const override;
  int Height() const override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetClientSize(int width, int height);
  void SetParent(TWinControl* parent) override;

  // The smallest outer size a sizeable form can take, 0 for none; SetBounds keeps to it.
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  void SetConstraints(int minWidth, int minHeight);

  TModalResult ModalResult() const { return FModalResult; }
  // While the form is shown modally, a result other than mrNone closes it once the
  // running event handler is done.
  void SetModalResult(TModalResult result) override;
  TModalResult ShowModal();
  bool Modal() const { return FModal; }
  void Show();
  // Closes the form: a modal one with mrCancel.
  void Close();

  // The first button marked default or cancel, searched through all controls; or nullptr.
  TButton* DefaultButton() const;
  TButton* CancelButton() const;

  // While the user drags an edge or corner of the window: rect holds the outer bounds the
  // drag proposes, which the form may change in place before they are taken. The form's
  // own takes them as they are.
  virtual void WMSizing(int edge, TRect& rect);
  // What the window system does as the user drags edge to rect: WMSizing, then the bounds
  // it left.
  void SizeByUser(int edge, TRect rect);

  // Runs after the client area changed size and the controls followed their anchors.
  void SetOnResize(rtl::TNotifyEvent handler) { FOnResize = std::move(handler); }

  void Resize() override;
  // Hands the controls' tab order to the window system.
  void ApplyTabOrder() override;
  // What Escape does.
  void CancelPressed();

  // Runs the update handler of every action in the form's action lists (its components),
  // so that they and the controls linked to them show whether they can run now. While the
  // form is shown, this happens whenever the application becomes idle: each time the event
  // loop is about to wait for the next event.
  void UpdateActions();

protected:
  TFormHost* FormHost() override { return this; }

private:
  void ApplyBorder();
  void PlaceOnScreen();
  void FocusFirstControl();
  friend class TFormIdleUpdate;
  void IdleUpdate();

  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TPosition FPosition = TPosition::poDesigned;
  TFont FFont;
  int FMinWidth = 0;
  int FMinHeight = 0;
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  rtl::TNotifyEvent FOnResize;
};

// The form the control stands on: the nearest of its parents that is a form; nullptr for a
// control on none.
TForm* GetParentForm(const TControl& control);

// What a responder (TUserResponder, Dialogs.h) that answers the forms shown modally derives
// from as well: the core's responder knows message boxes and the folder browser only.
class TFormResponder {
public:
  virtual ~TFormResponder();
  // Runs once a form shown modally is up, from inside its modal loop, and answers it as the
  // user would: types into its controls, presses its buttons (TButton::Click or real key
  // and mouse events, also later from the event loop), and so sets its modal result. False
  // leaves the form to be cancelled.
  virtual bool AnswerModalForm(TForm& form) = 0;
};

} // namespace vcl
