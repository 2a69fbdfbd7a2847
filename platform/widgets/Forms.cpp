#include "widgets/Forms.h"

#include "rtl/Exceptions.h"
#include "rtl/QtStrings.h"
#include "vcl/ActionList.h"
#include "vcl/Actions.h"
#include "vcl/Dialogs.h"
#include "widgets/EventLoop.h"
#include "widgets/NewWidget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vcl {

// The window's way to the form's idle update, which is private.
class TFormIdleUpdate {
public:
  static void Run(TForm& form) { form.IdleUpdate(); }
};

namespace {

// The frame of the platform the dialogs were designed on (its classic look at 96 pixels per
// inch): a dialog border is 3 pixels wide, a sizeable one 4, and the caption bar 19 high.
constexpr int kDialogFrame = 3;
constexpr int kSizeableFrame = 4;
constexpr int kCaptionHeight = 19;

// How long a responder waits for the window system to activate a form before answering it.
constexpr int kActivationWaitMs = 500;

// Faces to use when the designed one is missing: the first has the classic metrics closest.
const QStringList kFallbackFamilies = {"Liberation Sans", "Arial", "DejaVu Sans", "Sans Serif"};

// The form's window: passes Escape and closing on to the form instead of Qt's own handling.
class TFormWindow : public QDialog {
public:
  TForm* Form = nullptr;

private:
  QRect FLast;
  bool FSizing = false;
  QMetaObject::Connection FIdle;

protected:
  // While shown, the form's actions are brought up to date whenever the application is idle.
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    if (FIdle || QAbstractEventDispatcher::instance() == nullptr) return;
    FIdle = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (Form != nullptr) TFormIdleUpdate::Run(*Form);
    });
  }
  void hideEvent(QHideEvent* event) override {
    QDialog::hideEvent(event);
    disconnect(FIdle);
    FIdle = {};
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && Form != nullptr) {
      Form->CancelPressed();
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (Form != nullptr && Form->Modal()) {
      event->ignore();
      Form->SetModalResult(mrCancel);
      return;
    }
    QDialog::closeEvent(event);
  }
  // The window system resizes the window as the user drags; the form then has its say, as
  // it would while the drag went on.
  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    const QRect now = geometry();
    if (event->spontaneous() && Form != nullptr && !FSizing && FLast.isValid()) {
      const bool wider = now.width() != FLast.width(), taller = now.height() != FLast.height();
      const bool leftEdge = now.left() != FLast.left(), topEdge = now.top() != FLast.top();
      int edge = 0;
      if (wider && taller) edge = topEdge ? (leftEdge ? WMSZ_TOPLEFT : WMSZ_TOPRIGHT) : (leftEdge ? WMSZ_BOTTOMLEFT : WMSZ_BOTTOMRIGHT);
      else if (wider) edge = leftEdge ? WMSZ_LEFT : WMSZ_RIGHT;
      else if (taller) edge = topEdge ? WMSZ_TOP : WMSZ_BOTTOM;
      if (edge != 0) {
        FSizing = true;
        Form->SizeByUser(edge, {Form->Left(), Form->Top(), Form->Left() + Form->Width(), Form->Top() + Form->Height()});
        FSizing = false;
      }
    }
    FLast = geometry();
  }
  void moveEvent(QMoveEvent* event) override {
    QDialog::moveEvent(event);
    if (!event->spontaneous()) FLast = geometry();
  }
  void reject() override {
    if (Form != nullptr && Form->Modal()) Form->SetModalResult(mrCancel);
    else QDialog::reject();
  }
};

template <class Test> TButton* FindButton(const TWinControl* parent, Test test) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* control = parent->Controls(i);
    if (auto* button = dynamic_cast<TButton*>(control); button != nullptr && test(button)) return button;
    if (auto* inner = dynamic_cast<TWinControl*>(control))
      if (TButton* found = FindButton(inner, test)) return found;
  }
  return nullptr;
}

// Tab stops of the parent and, after each container, of the controls inside it.
void CollectTabStops(const TWinControl* parent, std::vector<TControl*>& stops) {
  for (TControl* control : parent->TabList()) {
    if (control->TabStop()) stops.push_back(control);
    if (auto* inner = dynamic_cast<TWinControl*>(control)) CollectTabStops(inner, stops);
  }
}

} // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner, NewWidget<TFormWindow>(), false) {
  ServeSynchronizedProcedures();
  static_cast<TFormWindow*>(Window())->Form = this;
  SetFont(FFont);
  ApplyBorder();
}

TForm::~TForm() {
  // Controls owned elsewhere must not reach a window that is gone.
  if (Window() != nullptr) static_cast<TFormWindow*>(Window())->Form = nullptr;
}

QDialog* TForm::Window() const { return static_cast<QDialog*>(Widget()); }

std::string TForm::Caption() const { return rtl::FromQString(Window()->windowTitle()); }
void TForm::SetCaption(const std::string& caption) { Window()->setWindowTitle(rtl::ToQString(caption)); }

void TForm::SetBorderStyle(TFormBorderStyle style) {
  const int width = Width(), height = Height();
  FBorderStyle = style;
  ApplyBorder();
  SetBounds(Left(), Top(), width, height);
}

void TForm::ApplyBorder() {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  if (FBorderStyle == TFormBorderStyle::bsDialog) flags |= Qt::MSWindowsFixedSizeDialogHint;
  Window()->setWindowFlags(flags);
  Window()->setSizeGripEnabled(false);
}

QFont ToQFont(const TFont& font) {
  QFont qfont;
  QStringList families = {rtl::ToQString(font.Name)};
  families.append(kFallbackFamilies);
  qfont.setFamilies(families);
  qfont.setPixelSize(static_cast<int>(std::lround(font.Size * 96.0 / 72.0)));
  qfont.setStyleHint(QFont::SansSerif);
  return qfont;
}

void TForm::SetFont(const TFont& font) {
  FFont = font;
  Window()->setFont(ToQFont(font));
}

int TForm::FrameSize() const { return FBorderStyle == TFormBorderStyle::bsDialog ? kDialogFrame : kSizeableFrame; }
int TForm::CaptionHeight() const { return kCaptionHeight; }

int TForm::Left() const { return Window()->x(); }
int TForm::Top() const { return Window()->y(); }
int TForm::Width() const { return ClientWidth() + 2 * FrameSize(); }
int TForm::Height() const { return ClientHeight() + CaptionHeight() + 2 * FrameSize(); }

void TForm::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, FMinWidth);
  height = std::max(height, FMinHeight);
  const int clientWidth = std::max(0, width - 2 * FrameSize());
  const int clientHeight = std::max(0, height - CaptionHeight() - 2 * FrameSize());
  Window()->move(left, top);
  if (FBorderStyle == TFormBorderStyle::bsDialog) {
    Window()->setFixedSize(clientWidth, clientHeight);
  } else {
    Window()->setMinimumSize(std::max(0, FMinWidth - 2 * FrameSize()),
                             std::max(0, FMinHeight - CaptionHeight() - 2 * FrameSize()));
    Window()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    Window()->resize(clientWidth, clientHeight);
  }
  // A hidden window hears of its new size only when shown; the controls follow now.
  Resize();
}

void TForm::SetClientSize(int width, int height) {
  SetBounds(Left(), Top(), width + 2 * FrameSize(), height + CaptionHeight() + 2 * FrameSize());
}

void TForm::SetParent(TWinControl* parent) {
  if (parent != nullptr) throw rtl::Exception("A form is a window of its own and has no parent");
}

void TForm::SetConstraints(int minWidth, int minHeight) {
  FMinWidth = std::max(0, minWidth);
  FMinHeight = std::max(0, minHeight);
  SetBounds(Left(), Top(), Width(), Height());
}

void TForm::WMSizing(int, TRect&) {}

void TForm::SizeByUser(int edge, TRect rect) {
  const TRect proposed = rect;
  CallHandler([&] { WMSizing(edge, rect); });
  if (rect == proposed && rect.Right - rect.Left == Width() && rect.Bottom - rect.Top == Height() &&
      rect.Left == Left() && rect.Top == Top())
    return;
  SetBounds(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

void TForm::Resize() {
  TWinControl::Resize();
  if (FOnResize) CallHandler([this] { FOnResize(this); });
}

void TForm::SetModalResult(TModalResult result) {
  FModalResult = result;
  if (!FModal || result == mrNone) return;
  // Closed from the event loop, so that the handler that set the result runs to its end
  // and may still take the result back.
  QTimer::singleShot(0, Window(), [this] {
    if (FModal && FModalResult != mrNone) Window()->done(FModalResult);
  });
}

void TForm::PlaceOnScreen() {
  if (FPosition != TPosition::poScreenCenter) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  Window()->move(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2);
}

void TForm::ApplyTabOrder() {
  std::vector<TControl*> stops;
  CollectTabStops(this, stops);
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1]->Widget(), stops[i]->Widget());
}

void TForm::FocusFirstControl() {
  std::vector<TControl*> stops;
  CollectTabStops(this, stops);
  for (TControl* control : stops)
    if (control->Enabled() && control->Visible()) {
      control->SetFocus();
      return;
    }
}

TModalResult TForm::ShowModal() {
  if (FModal) throw rtl::Exception("The form is shown modally already");
  FModalResult = mrNone;
  PlaceOnScreen();
  ApplyTabOrder();
  FocusFirstControl();
  FModal = true;
  struct TModalEnd {
    bool& modal;
    ~TModalEnd() { modal = false; }
  } modalEnd{FModal};

  if (TUserResponder* responder = UserResponder()) {
    auto* answerer = dynamic_cast<TFormResponder*>(responder);
    QTimer::singleShot(0, Window(), [this, answerer] {
      bool answered = false;
      if (answerer != nullptr) {
        // "Up" means shown and holding the focus, as the user finds it; a window system that
        // never activates it gets a moment, not more.
        QElapsedTimer waited;
        waited.start();
        while (!Window()->isActiveWindow() && waited.elapsed() < kActivationWaitMs)
          QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        CallHandler([&] { answered = answerer->AnswerModalForm(*this); });
      }
      // A responder that answers no forms, failed or declined cannot answer any more: the
      // form must not wait for it.
      if (!answered) SetModalResult(mrCancel);
    });
  }
  Window()->setWindowModality(Qt::ApplicationModal);
  Window()->exec();
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

void TForm::Show() {
  PlaceOnScreen();
  ApplyTabOrder();
  Window()->show();
}

void TForm::Close() {
  if (FModal) SetModalResult(mrCancel);
  else Window()->hide();
}

void TForm::UpdateActions() {
  for (int i = 0; i < ComponentCount(); ++i)
    if (const auto* list = dynamic_cast<const TCustomActionList*>(Components(i)))
      for (int a = 0; a < list->Count(); ++a) list->Actions(a)->Update();
}

void TForm::IdleUpdate() {
  CallHandler([this] { UpdateActions(); });
}

TButton* TForm::DefaultButton() const {
  return FindButton(this, [](TButton* b) { return b->Default(); });
}

TButton* TForm::CancelButton() const {
  return FindButton(this, [](TButton* b) { return b->Cancel(); });
}

TForm* GetParentForm(const TControl& control) {
  for (TWinControl* parent = control.Parent(); parent != nullptr; parent = parent->Parent())
    if (auto* form = dynamic_cast<TForm*>(parent)) return form;
  return nullptr;
}

TFormResponder::~TFormResponder() = default;

void TForm::CancelPressed() {
  TButton* cancel = CancelButton();
  if (cancel != nullptr && cancel->Enabled() && cancel->Visible()) cancel->Click();
  else if (FModal) SetModalResult(mrCancel);
  else Window()->hide();
}

} // namespace vcl
