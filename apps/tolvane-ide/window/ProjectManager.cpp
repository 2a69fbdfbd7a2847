/*
 * Builds a tree of project groups, projects and module files from the IDE's modules, and hands the
 * file name of an activated entry to the open handler. The tree is a snapshot: Refresh, which the
 * constructor also runs, drops the entries and makes them anew, so it must run again after the
 * projects change.
 */
#include "ProjectManager.h"

#include "host/Ide.h"
#include "host/Modules.h"
#include "rtl/QtStrings.h"

#include <QHeaderView>

namespace {

// The file's name as its bytes: a name that is no UTF-8 (a Latin-1 folder) would not come
// back from a QString as it was.
constexpr int kFileRole = Qt::UserRole;

QTreeWidgetItem* NewEntry(const std::string& fileName) {
  auto* item = new QTreeWidgetItem({rtl::ToQString(fileName).section('/', -1)});
  item->setData(0, kFileRole, QByteArray::fromStdString(fileName));
  item->setToolTip(0, rtl::ToQString(fileName));
  return item;
}

} // namespace

ProjectManager::ProjectManager(host::Ide& ide, OpenHandler open, QWidget* parent)
    : QTreeWidget(parent), FIde(ide), FOpen(std::move(open)) {
  setObjectName("ProjectManager");
  setHeaderHidden(true);
  setColumnCount(1);
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // Copied out of the item first, as a Refresh during the handler deletes the item. A group's
    // entry holds empty bytes and opens nothing.
    const QByteArray fileName = item->data(0, kFileRole).toByteArray();
    if (!fileName.isEmpty())
      FOpen(fileName.toStdString());
  });
  Refresh();
}

void ProjectManager::Refresh() {
  clear();
  for (int i = 0; i < FIde.ModuleCount(); ++i) {
    const ota::IntfPtr<ota::IOTAModule> module = FIde.Module(i);
    auto* group = dynamic_cast<host::TProjectGroupModule*>(module.Get());
    if (group == nullptr)
      continue;
    QTreeWidgetItem* groupItem = NewEntry(group->FileName());
    groupItem->setData(0, kFileRole, QByteArray()); // the group's file is no Pascal to edit
    addTopLevelItem(groupItem);
    const ota::IntfPtr<ota::IOTAProject> active = group->GetActiveProject();
    for (const ota::IntfPtr<host::TProjectModule>& project : group->Projects()) {
      QTreeWidgetItem* projectItem = NewEntry(project->FileName());
      // The cast gives the address of the interface part, the same kind of pointer the active
      // project is held by.
      if (active && active.Get() == static_cast<ota::IOTAProject*>(project.Get())) {
        QFont bold = projectItem->font(0);
        bold.setBold(true);
        projectItem->setFont(0, bold);
      }
      groupItem->addChild(projectItem);
      for (int m = 0; m < project->GetModuleCount(); ++m)
        if (const std::string file = project->GetModule(m)->GetFileName(); !file.empty())
          projectItem->addChild(NewEntry(file));
    }
    // Expanding works through the tree widget, so it comes after the entries were added to it.
    groupItem->setExpanded(true);
    for (int p = 0; p < groupItem->childCount(); ++p)
      groupItem->child(p)->setExpanded(true);
  }
}
