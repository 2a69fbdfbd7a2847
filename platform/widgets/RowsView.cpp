/*
 * Lays out, scrolls, paints and hit-tests rows of one height by arithmetic on the scroll bar's
 * value, which is the number of the top row. Mouse positions become rows through RowAt, and rows
 * become rectangles through visualRect. updateGeometries sets the scroll range from the row count
 * and the viewport height, and has to run after either changes and before scrollTo, since the bar
 * holds its value within that range.
 */
#include "widgets/RowsView.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace vcl {

TRowsView::TRowsView(QWidget* parent) : QAbstractItemView(parent) {
  setSelectionBehavior(SelectRows);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(ScrollPerItem);
  FitRowsToFont();
}

int TRowsView::RowCount() const { return model() != nullptr ? model()->rowCount(rootIndex()) : 0; }

// The clamp keeps the top on an existing row while the bar still has the range of a longer list;
// an empty list gives 0.
int TRowsView::TopRow() const { return std::clamp(verticalScrollBar()->value(), 0, std::max(0, RowCount() - 1)); }

int TRowsView::RowsInView() const { return std::max(1, viewport()->height() / FRowHeight); }

// The row under viewport position y, which may lie above the top row or below the last.
int TRowsView::RowAt(int y) const {
  // Rounds down for negative y too, where plain division would round towards the top row: at
  // height 20, y = -1 and y = -20 give -1, and y = -21 gives -2.
  const int offset = y >= 0 ? y / FRowHeight : -((-y + FRowHeight - 1) / FRowHeight);
  return TopRow() + offset;
}

QRect TRowsView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.column() != 0 || index.parent() != rootIndex()) return {};
  return {0, (index.row() - TopRow()) * FRowHeight, viewport()->width(), FRowHeight};
}

void TRowsView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row(), rows = RowsInView();
  int top = TopRow();
  switch (hint) {
  case EnsureVisible:
    // Moves as little as possible: with top 10 and 5 rows fitting, row 12 changes nothing and row
    // 17 gives top 13, which makes it the last whole row.
    if (row < top) top = row;
    else if (row >= top + rows) top = row - rows + 1;
    break;
  case PositionAtTop: top = row; break;
  case PositionAtBottom: top = row - rows + 1; break;
  case PositionAtCenter: top = row - (rows - 1) / 2; break;
  }
  verticalScrollBar()->setValue(std::clamp(top, 0, std::max(0, RowCount() - rows)));
}

QModelIndex TRowsView::indexAt(const QPoint& point) const {
  // A negative y is turned away here because RowAt would answer with a row scrolled out above the
  // viewport.
  if (point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0) return {};
  const int row = RowAt(point.y());
  return row < RowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void TRowsView::reset() {
  QAbstractItemView::reset();
  updateGeometries();
  viewport()->update();
}

void TRowsView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  updateGeometries();
}

QModelIndex TRowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int count = RowCount();
  if (count == 0) return {};
  // Without a current row this is -1, so MoveDown goes to row 0, and the clamp at the end brings
  // MoveUp's -2 there too.
  const int current = currentIndex().row();
  int row = current;
  switch (action) {
  case MoveUp:
  case MovePrevious: row = current - 1; break;
  case MoveDown:
  case MoveNext: row = current + 1; break;
  case MovePageUp: row = current - RowsInView(); break;
  case MovePageDown: row = current + RowsInView(); break;
  case MoveHome: row = 0; break;
  case MoveEnd: row = count - 1; break;
  case MoveLeft:
  case MoveRight: break;
  }
  return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

int TRowsView::verticalOffset() const { return TopRow() * FRowHeight; }

// As a table's: the rows between the rectangle's corners when both stand on rows, else
// nothing (a drag below the last row leaves the selection as it was).
void TRowsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (selectionModel() == nullptr) return;
  const QRect area = rect.normalized();
  const int first = RowAt(area.top()), last = RowAt(area.bottom()), count = RowCount();
  // A corner above the viewport still counts while a row lies there: with top row 10, the pixel
  // just above the viewport is row 9.
  if (first < 0 || last >= count || first > last) return;
  selectionModel()->select(
      QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())), command);
}

QRegion TRowsView::visualRegionForSelection(const QItemSelection& selection) const {
  // The bottom is one past the whole rows, to take in a row cut off by the viewport's lower edge.
  const int top = TopRow(), bottom = top + RowsInView();
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    if (range.parent() != rootIndex()) continue;
    const int first = std::max(range.top(), top), last = std::min(range.bottom(), bottom);
    if (first <= last)
      region += QRect(0, (first - top) * FRowHeight, viewport()->width(), (last - first + 1) * FRowHeight);
  }
  return region;
}

void TRowsView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // Kept so that each row starts from the plain state; otherwise one row's selected or focus flag
  // would carry over to the rows after it.
  const QStyle::State state = option.state;
  const QModelIndex current = currentIndex();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  const int top = TopRow();
  // The extra row is the one partly shown: a height of 105 with rows of 20 paints up to 6. A
  // missing model counts 0 rows, so the loop never reaches it.
  const int end = std::min(RowCount(), top + viewport()->height() / FRowHeight + 1);
  for (int row = top; row < end; ++row) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    option.rect = visualRect(index);
    option.state = state;
    if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
    if (focus && index == current) option.state |= QStyle::State_HasFocus;
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

void TRowsView::updateGeometries() {
  const int rows = RowsInView();
  QScrollBar* bar = verticalScrollBar();
  bar->setSingleStep(1);
  bar->setPageStep(rows);
  // The highest value puts the last row at the bottom: 100 rows with 5 fitting give 0 to 95.
  bar->setRange(0, std::max(0, RowCount() - rows));
  horizontalScrollBar()->setRange(0, 0);
  QAbstractItemView::updateGeometries();
}

// The scroll bar counts rows: everything in view changes.
void TRowsView::scrollContentsBy(int, int) { viewport()->update(); }

void TRowsView::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The row height comes first, as the scroll range is computed from it.
    FitRowsToFont();
    updateGeometries();
  }
}

// A row as high as the font's line, as a list's rows are.
void TRowsView::FitRowsToFont() { FRowHeight = std::max(1, fontMetrics().height()); }

} // namespace vcl
