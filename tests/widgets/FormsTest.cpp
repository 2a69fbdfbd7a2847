/*
 * Drives real Qt widgets through the vcl forms, controls, actions, message boxes, clipboard and
 * screen cursor. Most form tests build a TProbeForm, install a ScriptedFormUser whose OnForm plays
 * the user, and call ShowModal, which blocks until a modal result is set or the window closes.
 * Tests of real windows have no responder and act from a timer set before the blocking call.
 * Handlers capture locals of the test by reference, and the counts they keep are checked once the
 * call has returned.
 */
#include "widgets/Forms.h"

#include "ScriptedFormUser.h"
#include "rtl/Exceptions.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "vcl/Clipboard.h"
#include "vcl/Screen.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small dialog laid out the way the add-in's dialogs are.
class TProbeForm : public vcl::TForm {
public:
  // The outer size is passed as 0 by 0 because SetClientSize works it out from the client area and
  // the frame. The order of the Make calls matters: it gives edName, edOther, btnOK and btnCancel
  // the tab orders 0 to 3.
  explicit TProbeForm(vcl::TFormBorderStyle border = vcl::TFormBorderStyle::bsDialog) : vcl::TForm(nullptr) {
    SetCaption("Probe");
    SetBorderStyle(border);
    SetBounds(30, 40, 0, 0);
    SetClientSize(300, 120);
    lblName = Make<vcl::TLabel>("lblName", 4, 8, 100, 13);
    edName = Make<vcl::TEdit>("edName", 4, 24, 292, 21);
    edOther = Make<vcl::TEdit>("edOther", 4, 50, 292, 21);
    btnOK = Make<vcl::TButton>("btnOK", 140, 88, 75, 25);
    btnOK->SetCaption("OK");
    btnOK->SetDefault(true);
    btnOK->SetModalResult(vcl::mrOk);
    btnCancel = Make<vcl::TButton>("btnCancel", 221, 88, 75, 25);
    btnCancel->SetCaption("Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(vcl::mrCancel);
  }

  // The form is both owner and parent: as owner it frees the control, as parent it shows it. The
  // parent is set before the bounds, since these are counted from the parent's client area.
  template <class T> T* Make(const char* name, int left, int top, int width, int height) {
    T* control = new T(this);
    control->SetName(name);
    control->SetParent(this);
    control->SetBounds(left, top, width, height);
    return control;
  }

  // Left without initial values; the constructor sets all five, so nothing may read them before
  // its Make calls.
  vcl::TLabel* lblName;
  vcl::TEdit* edName;
  vcl::TEdit* edOther;
  vcl::TButton* btnOK;
  vcl::TButton* btnCancel;
};

// Looks only at the form's direct children, so a focused control inside a group box would give the
// empty name, as no focus at all does.
std::string FocusedName(const vcl::TForm& form) {
  for (int i = 0; i < form.ControlCount(); ++i)
    if (form.Controls(i)->Focused()) return form.Controls(i)->Name();
  return "";
}

TEST(Form, OuterSizeIsTheClientAreaAndTheDesignedFrame) {
  TProbeForm dialog;
  EXPECT_EQ(dialog.ClientWidth(), 300);
  EXPECT_EQ(dialog.ClientHeight(), 120);
  EXPECT_EQ(dialog.Width(), 300 + 2 * dialog.FrameSize());
  EXPECT_EQ(dialog.Height(), 120 + dialog.CaptionHeight() + 2 * dialog.FrameSize());
  EXPECT_EQ(dialog.Left(), 30);
  EXPECT_EQ(dialog.Top(), 40);
  EXPECT_EQ(dialog.Window()->windowTitle(), "Probe");
  EXPECT_FALSE(dialog.Window()->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // A dialog border does not let the user resize.
  EXPECT_EQ(dialog.Window()->minimumSize(), dialog.Window()->maximumSize());
  EXPECT_EQ(dialog.edName->Left(), 4);
  EXPECT_EQ(dialog.edName->Top(), 24);
  EXPECT_EQ(dialog.edName->Width(), 292);
  EXPECT_EQ(dialog.edName->Height(), 21);
  EXPECT_EQ(vcl::GetParentForm(*dialog.btnOK), &dialog);

  TProbeForm sizeable(vcl::TFormBorderStyle::bsSizeable);
  // The constraints are a minimum for the outer size: 100 by 100 is raised to 250 by 200, while
  // 302 by 334 is above it and passes unchanged.
  sizeable.SetConstraints(250, 200);
  sizeable.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(sizeable.Width(), 250);
  EXPECT_EQ(sizeable.Height(), 200);
  sizeable.SetBounds(0, 0, 302, 334);
  EXPECT_EQ(sizeable.Width(), 302);
  EXPECT_EQ(sizeable.Height(), 334);
}

TEST(Form, ControlsFollowTheirAnchors) {
  struct Row {
    const char* name;
    vcl::TAnchors anchors;
    int left, top, width, height; // after the client area grew by 40 x 20
  };
  // The box starts at 10, 10 with a size of 50 by 30. Held on two opposite sides it stretches: 50
  // + 40 = 90 wide, 30 + 20 = 50 high. Held on the far side alone it moves: 10 + 40 = 50. Held on
  // neither side it moves by half the growth: 10 + 20 = 30 across and 10 + 10 = 20 down.
  const Row rows[] = {
      {"left top", vcl::akLeft | vcl::akTop, 10, 10, 50, 30},
      {"left top right", vcl::akLeft | vcl::akTop | vcl::akRight, 10, 10, 90, 30},
      {"right bottom", vcl::akRight | vcl::akBottom, 50, 30, 50, 30},
      {"all four", vcl::akLeft | vcl::akTop | vcl::akRight | vcl::akBottom, 10, 10, 90, 50},
      {"left bottom", vcl::akLeft | vcl::akBottom, 10, 30, 50, 30},
      {"none", 0, 30, 20, 50, 30},
  };
  // The anchors must give the same places whether the program sets the size or the window system
  // reports a new one, which are two ways into the form.
  for (bool byTheUser : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (byTheUser ? ", window resized" : ", SetClientSize"));
      TProbeForm form(vcl::TFormBorderStyle::bsSizeable);
      auto* box = form.Make<vcl::TEdit>("edBox", 10, 10, 50, 30);
      box->SetAnchors(row.anchors);
      if (byTheUser) {
        form.Show();
        form.Window()->resize(340, 140);
        // Lets the resize reach the form before the box is measured.
        QApplication::processEvents();
      } else {
        form.SetClientSize(340, 140);
      }
      EXPECT_EQ(box->Left(), row.left);
      EXPECT_EQ(box->Top(), row.top);
      EXPECT_EQ(box->Width(), row.width);
      EXPECT_EQ(box->Height(), row.height);
      // Back to the designed size, back to the designed place.
      form.SetClientSize(300, 120);
      // Distances taken anew from the current place at each resize could drift; coming back
      // exactly shows that the design still counts.
      EXPECT_EQ(box->Left(), 10);
      EXPECT_EQ(box->Width(), 50);
      form.Close();
    }
  }
}

TEST(Form, TabOrderDecidesTheFocus) {
  TProbeForm form;
  EXPECT_EQ(form.edName->TabOrder(), 0);
  EXPECT_EQ(form.btnCancel->TabOrder(), 3);
  EXPECT_EQ(form.lblName->TabOrder(), -1);
  // Moving edOther to place 0 pushes edName from 0 to 1; the orders stay without gaps or doubles.
  form.edOther->SetTabOrder(0);
  EXPECT_EQ(form.edOther->TabOrder(), 0);
  EXPECT_EQ(form.edName->TabOrder(), 1);
  // Keeps its place in the tab order but is passed over by the Tab key.
  form.btnOK->SetTabStop(false);

  ScriptedFormUser user;
  std::vector<std::string> visited;
  user.OnForm = [&](vcl::TForm& shown) {
    // Three controls take the Tab key, so the fourth name recorded must be the first again, which
    // shows that the focus wraps round.
    for (int i = 0; i < 4; ++i) {
      visited.push_back(FocusedName(shown));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // A result other than mrNone ends ShowModal; without this line the dialog would stay open.
    shown.SetModalResult(vcl::mrCancel);
  };
  form.ShowModal();
  EXPECT_EQ(visited, (std::vector<std::string>{"edOther", "edName", "btnCancel", "edOther"}));
}

// How the user closes the dialog, and the modal result it gives.
TEST(Form, ModalResultComesFromHowTheDialogWasClosed) {
  struct Row {
    const char* name;
    std::function<void(TProbeForm&)> act;
    vcl::TModalResult result;
    // Tells two ways to mrCancel apart: Escape goes through the cancel button and runs its click
    // handler, closing the window does not.
    int cancelClicks;
  };
  const Row rows[] = {
      {"Enter in the edit box presses the default button",
       [](TProbeForm& f) { QTest::keyClick(f.edName->Widget(), Qt::Key_Return); }, vcl::mrOk, 0},
      {"a mouse click on OK", [](TProbeForm& f) { QTest::mouseClick(f.btnOK->Widget(), Qt::LeftButton); }, vcl::mrOk, 0},
      {"Escape clicks the cancel button",
       [](TProbeForm& f) { QTest::keyClick(f.edName->Widget(), Qt::Key_Escape); }, vcl::mrCancel, 1},
      {"a mouse click on Cancel", [](TProbeForm& f) { QTest::mouseClick(f.btnCancel->Widget(), Qt::LeftButton); },
       vcl::mrCancel, 1},
      {"closing the window", [](TProbeForm& f) { f.Window()->close(); }, vcl::mrCancel, 0},
      {"a handler's own result", [](TProbeForm& f) { f.SetModalResult(7); }, 7, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TProbeForm form;
    int cancelClicks = 0;
    form.btnCancel->SetOnClick([&](rtl::TObject*) { ++cancelClicks; });
    ScriptedFormUser user;
    // The lambda uses form and not its argument, because the actions need the controls of
    // TProbeForm.
    user.OnForm = [&](vcl::TForm&) { row.act(form); };
    EXPECT_EQ(form.ShowModal(), row.result);
    EXPECT_EQ(form.ModalResult(), row.result);
    EXPECT_EQ(cancelClicks, row.cancelClicks);
    EXPECT_FALSE(form.Window()->isVisible());
  }
}

TEST(Form, AHandlerMayKeepTheDialogOpen) {
  TProbeForm form;
  int okClicks = 0;
  // The first OK is refused: the handler takes the button's result back.
  form.btnOK->SetOnClick([&](rtl::TObject*) {
    // The button's result is already set when its handler runs, so setting mrNone here undoes it.
    // In the other order the button would overwrite the handler's decision.
    if (++okClicks == 1) form.SetModalResult(vcl::mrNone);
  });
  ScriptedFormUser user;
  user.OnForm = [&](vcl::TForm&) {
    QTest::mouseClick(form.btnOK->Widget(), Qt::LeftButton);
    // The second click waits for a later turn of the event loop. By then the first click has been
    // dealt with completely, so a dialog that had wrongly closed would no longer be visible.
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(form.Window()->isVisible());
      QTest::mouseClick(form.btnOK->Widget(), Qt::LeftButton);
    });
  };
  EXPECT_EQ(form.ShowModal(), vcl::mrOk);
  EXPECT_EQ(okClicks, 2);
}

TEST(Form, EscapeWithoutACancelButtonStillCancels) {
  TProbeForm form;
  // btnCancel still has the result mrCancel, but Escape no longer clicks it, so the answer has to
  // come from the form itself.
  form.btnCancel->SetCancel(false);
  ScriptedFormUser user;
  user.OnForm = [&](vcl::TForm&) { QTest::keyClick(form.edName->Widget(), Qt::Key_Escape); };
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
}

// A responder that answers no forms (the core's knows message boxes and the folder browser
// only) has the form cancelled, not left waiting for a user who is not there.
TEST(Form, AResponderThatAnswersNoFormsHasThemCancelled) {
  TProbeForm form;
  // The base ScriptedUser and not a ScriptedFormUser: this one has no answer for forms.
  ScriptedUser boxesOnly;
  boxesOnly.OnBox = [](const vcl::TMessageBoxRequest&) { return vcl::IDOK; };
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
  EXPECT_FALSE(form.Window()->isVisible());
  // The form is cancelled quietly, without a message box to say so.
  EXPECT_TRUE(boxesOnly.Asked.empty());
}

TEST(Form, AFailingHandlerIsReportedAndTheDialogStaysUsable) {
  TProbeForm form;
  // Without a result of its own the button cannot close the dialog, so it is the Escape below that
  // ends ShowModal.
  form.btnOK->SetModalResult(vcl::mrNone);
  // Qt does not support exceptions passing through its event dispatch, so the control has to catch
  // this one and show its message in an error box.
  form.btnOK->SetOnClick([](rtl::TObject*) { throw rtl::Exception("Cannot add the unit"); });
  ScriptedFormUser user;
  user.OnForm = [&](vcl::TForm&) {
    QTest::mouseClick(form.btnOK->Widget(), Qt::LeftButton);
    // Sent after the failed click to show that the dialog still takes keys.
    QTest::keyClick(form.edName->Widget(), Qt::Key_Escape);
  };
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
  ASSERT_EQ(user.Asked.size(), 1u);
  EXPECT_EQ(user.Asked[0].Text, "Cannot add the unit");
  EXPECT_EQ(user.Asked[0].Flags, vcl::MB_OK | vcl::MB_ICONERROR);
}

TEST(Form, TheDesignedFontOrItsFallback) {
  TProbeForm form;
  EXPECT_EQ(form.Font().Name, "MS Sans Serif");
  // Font() gives the font that was asked for, QFontInfo the one Qt really found. The family
  // depends on the machine, so just the size is fixed, and the name must not be empty.
  const QFontInfo used(form.edName->Widget()->font());
  EXPECT_EQ(used.pixelSize(), 11);
  EXPECT_FALSE(used.family().isEmpty());
}

TEST(Form, TheEditBoxReportsChangesAndSelections) {
  TProbeForm form;
  int changes = 0;
  form.edName->SetOnChange([&](rtl::TObject* sender) {
    EXPECT_EQ(sender, form.edName);
    ++changes;
  });
  form.edName->SetText("SysUtils");
  // Setting the text it already has is no change, so the count stays at 1.
  form.edName->SetText("SysUtils");
  EXPECT_EQ(changes, 1);
  // Start and length, counted from 0: 3 and 5 select "Utils" in "SysUtils".
  form.edName->SetSelection(3, 5);
  EXPECT_EQ(form.edName->SelStart(), 3);
  EXPECT_EQ(form.edName->SelLength(), 5);
}

// With a window system and nobody scripted, the user answers a real message box.
TEST(MessageBoxWindow, TheUserAnswersARealBox) {
  ASSERT_EQ(vcl::UserResponder(), nullptr);
  struct Row {
    std::uint32_t flags;
    QMessageBox::StandardButton pressed; // NoButton: Escape
    int answer;
  };
  // Escape gives the cancelling answer of the buttons on offer: No in a Yes/No box, Cancel where
  // there is such a button.
  const Row rows[] = {
      {vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION, QMessageBox::Yes, vcl::IDYES},
      {vcl::MB_YESNO | vcl::MB_ICONQUESTION, QMessageBox::No, vcl::IDNO},
      {vcl::MB_YESNO | vcl::MB_ICONQUESTION, QMessageBox::NoButton, vcl::IDNO},
      {vcl::MB_YESNOCANCEL, QMessageBox::NoButton, vcl::IDCANCEL},
      {vcl::MB_OK | vcl::MB_ICONERROR, QMessageBox::Ok, vcl::IDOK},
  };
  for (const Row& row : rows) {
    QString caption;
    // MessageBox blocks until it is answered, so the press is queued beforehand and runs in the
    // box's own event loop. The caption is copied there, while the box is open.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      if (row.pressed == QMessageBox::NoButton) QTest::keyClick(box, Qt::Key_Escape);
      else box->button(row.pressed)->click();
    });
    EXPECT_EQ(vcl::MessageBox("Add it?", "Add Unit", row.flags), row.answer);
    EXPECT_EQ(caption, "Add Unit");
  }
}

TEST(ClipboardWindow, IsTheWindowSystemsClipboard) {
  // Each direction is checked against Qt's own clipboard, so a private copy of the text kept by
  // vcl::Clipboard would be noticed.
  QGuiApplication::clipboard()->setText("Classes");
  EXPECT_EQ(vcl::Clipboard().AsText(), "Classes");
  vcl::Clipboard().SetAsText("SysUtils");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "SysUtils");
}

TEST(ScreenCursor, TheHourGlassShowsUntilTheDefaultComesBack) {
  vcl::Screen().SetCursor(vcl::crHourGlass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt keeps override cursors on a stack. The hourglass is set twice and taken back once, so a
  // second push would leave one behind and fail the null check below.
  vcl::Screen().SetCursor(vcl::crHourGlass);
  vcl::Screen().SetCursor(vcl::crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(vcl::Screen().Cursor(), vcl::crDefault);
  EXPECT_GT(vcl::Screen().Width(), 0);
}

// A button linked to an action shows it and runs it; a disabled action runs nothing.
TEST(ActionButton, FollowsItsActionAndRunsIt) {
  TProbeForm form;
  // The form owns the action; the button merely links to it.
  auto* action = new vcl::TAction(&form);
  action->SetCaption("&New...");
  int runs = 0;
  action->SetOnExecute([&](rtl::TObject*) { ++runs; });
  auto* button = form.Make<vcl::TButton>("btnNew", 4, 88, 68, 23);
  button->SetAction(action);
  EXPECT_EQ(button->Caption(), "&New...");
  button->Click();
  EXPECT_EQ(runs, 1);
  action->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  // Click is called directly, past the disabled widget, so the check for a disabled action has to
  // be in the button's own code.
  button->Click();
  EXPECT_EQ(runs, 1);
  action->SetEnabled(true);
  action->SetCaption("&Add...");
  EXPECT_TRUE(button->Enabled());
  EXPECT_EQ(button->Caption(), "&Add...");
  // Its own click handler goes first, as for a menu item.
  int clicks = 0;
  // A handler of its own takes the action's place: clicks rises to 1 while runs stays at 1.
  button->SetOnClick([&](rtl::TObject*) { ++clicks; });
  button->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(runs, 1);
  // Deleted ahead of the form that owns it. The button has to drop its link, or it would be left
  // pointing at freed memory.
  delete action;
  EXPECT_EQ(button->Action(), nullptr);
}

// An event loop that waits for events, as the application's does (QTest::qWait never waits).
void RunEventLoopFor(int ms) {
  // The timer is bound to the loop and quits it after ms milliseconds; between events the loop
  // sleeps, which gives the idle moments that the updates hang on.
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// While the form is shown, the event loop's idle moments bring its actions up to date.
TEST(ActionButton, AShownFormUpdatesItsActionsWhenIdle) {
  TProbeForm form;
  auto* list = new vcl::TActionList(&form);
  auto* action = new vcl::TAction(&form);
  action->SetActionList(list);
  bool canRun = false;
  int updates = 0;
  // canRun is read at each update, so changing the variable is enough for the next idle moment to
  // carry it to the action and from there to the button.
  action->SetOnUpdate([&](rtl::TObject*) {
    ++updates;
    action->SetEnabled(canRun);
  });
  auto* button = form.Make<vcl::TButton>("btnRun", 4, 88, 68, 23);
  button->SetAction(action);
  // The loop runs once before Show, so that a count of 0 means no update was made and not that
  // there was no chance for one.
  RunEventLoopFor(20);
  EXPECT_EQ(updates, 0) << "a form that is not shown is not updated";
  form.Show();
  RunEventLoopFor(20);
  EXPECT_GT(updates, 0);
  EXPECT_FALSE(button->Enabled());
  canRun = true;
  RunEventLoopFor(20);
  EXPECT_TRUE(button->Enabled());
  form.Close();
  // An update already under way when the form closes may still arrive in this first run. The count
  // is taken after it, and the second run must add nothing.
  RunEventLoopFor(20);
  const int afterClose = updates;
  RunEventLoopFor(20);
  EXPECT_EQ(updates, afterClose);
}

} // namespace
