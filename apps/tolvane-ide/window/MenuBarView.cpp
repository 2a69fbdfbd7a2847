#include "MenuBarView.h"

#include "ShortCutKeys.h"
#include "host/Ide.h"
#include "rtl/QtStrings.h"
#include "rtl/TextCase.h"
#include "vcl/Bitmap.h"
#include "vcl/ImageList.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

namespace {

// The image list's image as an icon, its masked pixels transparent; a null icon for an index
// the list does not hold.
QIcon IconOf(const vcl::TImageList& images, int index) {
  if (index < 0 || index >= images.Count())
    return {};
  vcl::TBitmap bitmap, mask;
  images.GetBitmap(index, bitmap);
  images.GetMask(index, mask);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const vcl::TColor colour = bitmap.Pixels(x, y);
      const bool transparent = mask.Pixels(x, y) == vcl::clWhite;
      image.setPixel(x, y, qRgba(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, transparent ? 0 : 255));
    }
  return QIcon(QPixmap::fromImage(image));
}

} // namespace

MenuBarView::MenuBarView(host::Ide& ide, QMenuBar& bar, std::function<void()> afterCommand)
    : QObject(&bar), FIde(ide), FBar(bar), FAfterCommand(std::move(afterCommand)) {}

void MenuBarView::Rebuild() {
  // The bar's menus are its children, which clear() leaves.
  for (QAction* action : FBar.actions())
    if (QMenu* menu = action->menu()) menu->deleteLater();
  FBar.clear();
  vcl::TMenuItem* root = FIde.MainMenu().Items();
  for (int i = 0; i < root->Count(); ++i) {
    vcl::TMenuItem* top = root->Items(i);
    if (!top->Visible())
      continue;
    QMenu* menu = FBar.addMenu(rtl::ToQString(top->Caption()));
    menu->setObjectName(rtl::ToQString(top->Name()));
    // The menu's items are made when it opens; until then it holds one, so that it opens.
    menu->addAction(QString());
    connect(menu, &QMenu::aboutToShow, menu, [this, menu, top] {
      FIde.UpdateActions();
      Fill(*menu, *top);
    });
  }
}

QString MenuBarView::ShortCutText(const vcl::TMenuItem& item) const {
  if (item.ShortCut() != vcl::scNone)
    return ToKeySequence(item.ShortCut()).toString(QKeySequence::NativeText);
  if (item.Name().empty())
    return {};
  for (const host::KeyBindingRecord& binding : FIde.KeyBindings())
    if (!binding.Keys.empty() && rtl::SameText(binding.MenuItemName, item.Name()))
      return ToKeySequence(binding.Keys.front()).toString(QKeySequence::NativeText);
  return {};
}

void MenuBarView::Fill(QMenu& menu, vcl::TMenuItem& model) {
  menu.clear();
  for (int i = 0; i < model.Count(); ++i) {
    vcl::TMenuItem* item = model.Items(i);
    if (!item->Visible())
      continue;
    if (item->Caption() == "-") {
      menu.addSeparator();
      continue;
    }
    const QString caption = rtl::ToQString(item->Caption());
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(caption);
      sub->setObjectName(rtl::ToQString(item->Name()));
      sub->setEnabled(item->Enabled());
      Fill(*sub, *item);
      continue;
    }
    // The key is shown, not bound here: the window binds the keys once for all its menus.
    const QString keys = ShortCutText(*item);
    QAction* action = menu.addAction(keys.isEmpty() ? caption : caption + '\t' + keys);
    action->setObjectName(rtl::ToQString(item->Name()));
    action->setIcon(IconOf(FIde.ImageList(), item->ImageIndex()));
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    connect(action, &QAction::triggered, this, [this, item] {
      FIde.Click(*item);
      FAfterCommand();
    });
  }
}
