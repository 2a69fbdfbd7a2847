#include "MenuBarView.h"

#include "ShortCutKeys.h"
#include "host/Ide.h"
#include "rtl/QtStrings.h"
#include "rtl/TextCase.h"
#include "vcl/MainMenu.h"
#include "vcl/MenuItem.h"

#include <QMenu>
#include <QMenuBar>

MenuBarView::MenuBarView(host::Ide& ide, QMenuBar& bar, std::function<void()> afterCommand)
    : QObject(&bar), FIde(ide), FBar(bar), FAfterCommand(std::move(afterCommand)) {}

void MenuBarView::Rebuild() {
  FBar.clear();
  vcl::TMenuItem* root = FIde.MainMenu().Items();
  for (int i = 0; i < root->Count(); ++i) {
    vcl::TMenuItem* top = root->Items(i);
    if (!top->Visible()) continue;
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
  if (item.ShortCut() != vcl::scNone) return ToKeySequence(item.ShortCut()).toString(QKeySequence::NativeText);
  if (item.Name().empty()) return {};
  for (const host::KeyBindingRecord& binding : FIde.KeyBindings())
    if (!binding.Keys.empty() && rtl::SameText(binding.MenuItemName, item.Name()))
      return ToKeySequence(binding.Keys.front()).toString(QKeySequence::NativeText);
  return {};
}

void MenuBarView::Fill(QMenu& menu, vcl::TMenuItem& model) {
  menu.clear();
  for (int i = 0; i < model.Count(); ++i) {
    vcl::TMenuItem* item = model.Items(i);
    if (!item->Visible()) continue;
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
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    connect(action, &QAction::triggered, this, [this, item] {
      FIde.Click(*item);
      FAfterCommand();
    });
  }
}
