/*
 * Shows the IDE's tool messages as table rows and sends the position of an activated row to a
 * handler. The model copies no messages: it reads them from the IDE on demand and keeps just
 * FRows, the number of rows the view has been told of. MessageAdded or Reset must therefore run
 * after the IDE's list changes, or the view goes on with the old count.
 */
#include "MessageView.h"

#include "host/Ide.h"
#include "rtl/QtStrings.h"

#include <QHeaderView>

int MessageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int MessageModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant MessageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= FRows)
    return {};
  const host::ToolMessage& message = FIde.Messages()[static_cast<std::size_t>(index.row())];
  if (role == Qt::ToolTipRole && index.column() == kFile)
    return rtl::ToQString(message.FileName);
  if (role != Qt::DisplayRole)
    return {};
  switch (index.column()) {
  case kPrefix:
    return rtl::ToQString(message.Prefix);
  case kText:
    return rtl::ToQString(message.Text);
  case kFile:
    // Shows the part after the last slash, "src/Main.pas" as "Main.pas"; the tooltip gives the
    // whole name.
    return rtl::ToQString(message.FileName).section('/', -1);
  case kLine:
    return message.Line > 0 ? QVariant(message.Line) : QVariant();
  case kColumn:
    return message.Column > 0 ? QVariant(message.Column) : QVariant();
  default:
    return {};
  }
}

QVariant MessageModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  static const char* const kTitles[] = {"Tool", "Message", "File", "Line", "Column"};
  return section >= 0 && section < kColumnCount ? QVariant(kTitles[section]) : QVariant();
}

void MessageModel::MessageAdded() {
  const int rows = static_cast<int>(FIde.Messages().size());
  // A count that did not grow means the list was cleared, perhaps with new messages since, so the
  // old rows cannot be kept.
  if (rows <= FRows)
    return Reset();
  // Qt wants the first and last new row before rowCount changes: going from 5 rows to 7 announces
  // rows 5 to 6.
  beginInsertRows({}, FRows, rows - 1);
  FRows = rows;
  endInsertRows();
}

void MessageModel::Reset() {
  beginResetModel();
  FRows = static_cast<int>(FIde.Messages().size());
  endResetModel();
}

MessageView::MessageView(const host::Ide& ide, GoToHandler goTo, QWidget* parent)
    : QTreeView(parent), FIde(ide), FModel(new MessageModel(ide, this)), FGoTo(std::move(goTo)) {
  setObjectName("MessageView");
  setModel(FModel);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(MessageModel::kText, QHeaderView::Stretch);
  setColumnWidth(MessageModel::kPrefix, 110);
  setColumnWidth(MessageModel::kFile, 140);
  setColumnWidth(MessageModel::kLine, 50);
  setColumnWidth(MessageModel::kColumn, 60);
  FModel->Reset();
  connect(this, &QTreeView::activated, this, [this](const QModelIndex& index) { Activate(index.row()); });
}

void MessageView::Activate(int row) {
  if (row < 0 || row >= static_cast<int>(FIde.Messages().size()))
    return;
  setCurrentIndex(FModel->index(row, MessageModel::kText));
  // A copy, so the handler's strings stay valid even if opening the file changes the IDE's list.
  const host::ToolMessage message = FIde.Messages()[static_cast<std::size_t>(row)];
  // Positions count from 1, so a missing line or column of 0 becomes 1.
  if (!message.FileName.empty())
    FGoTo(message.FileName, std::max(message.Line, 1), std::max(message.Column, 1));
}
