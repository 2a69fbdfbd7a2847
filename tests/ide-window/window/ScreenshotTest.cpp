// Pictures of the window as a user sees it, for the eye and for the README: PNG files in
// the build folder (TOLVANE_SCREENSHOTS).
#include "WindowTestSupport.h"

#include "MessageView.h"
#include "editor/EditorPage.h"
#include "editor/PascalEditor.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The window with the menus open over it, as the screen shows them: the menus are windows
// of their own, painted at their places.
QImage Picture(QWidget& window, const std::vector<QMenu*>& menus) {
  QImage image = window.grab().toImage();
  QPainter painter(&image);
  for (QMenu* menu : menus)
    painter.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
  return image;
}

void Save(const QImage& image, const QString& name) {
  QDir().mkpath(TOLVANE_SCREENSHOTS);
  const QString file = QString(TOLVANE_SCREENSHOTS) + "/" + name;
  ASSERT_TRUE(image.save(file)) << file.toStdString();
}

TEST_F(WindowTest, PicturesOfTheWindow) {
  Start();
  FWindow->resize(1100, 720);
  ASSERT_TRUE(FWindow->OpenPath(Example("Examples.bpg")));
  ASSERT_TRUE(FWindow->OpenPath(Example("Inventory/StockItems.pas")));

  // A unit after Rename Unit: the message view with the corrections, the editor at one.
  FChooser.Files = {Example("Inventory/StockData.pas")};
  FUser.Answer = vcl::IDYES;
  ASSERT_TRUE(ChooseMenuItem({"File", "Tolvane", "Rename Unit..."}));
  MessageModel& messages = FWindow->Messages()->Messages();
  ASSERT_GT(messages.rowCount(), 0);
  FWindow->Messages()->Activate(messages.rowCount() - 1);
  QTest::qWait(50);
  Save(FWindow->grab().toImage(), "unit-and-messages.png");

  // The File menu open over it, and the add-in's sub-menu in it.
  QMenu* file = FWindow->menuBar()->actions().at(0)->menu();
  FWindow->menuBar()->setActiveAction(FWindow->menuBar()->actions().at(0));
  ASSERT_TRUE(WaitFor([&] { return file->isVisible(); }));
  QAction* tolvane = nullptr;
  for (QAction* action : file->actions())
    if (action->text() == "Tolvane")
      tolvane = action;
  ASSERT_NE(tolvane, nullptr);
  file->setActiveAction(tolvane);
  tolvane->menu()->popup(file->mapToGlobal(file->actionGeometry(tolvane).topRight()));
  ASSERT_TRUE(WaitFor([&] { return tolvane->menu()->isVisible(); }));
  QTest::qWait(50);
  Save(Picture(*FWindow, {file, tolvane->menu()}), "tolvane-menu.png");
  tolvane->menu()->hide();
  file->hide();
}

} // namespace
