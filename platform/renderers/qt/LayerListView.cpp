/*
 * A list view that separates marking an entry from choosing it. With choosesOnKeys_ set,
 * selectionCommand keeps key presses from changing the selection while QListView still moves the
 * current index, and keyPressEvent reports that index through onKeyChoice. The current index is
 * therefore the focus mark, which focusInEvent puts in place and paintEvent draws. Choices,
 * copying and context menus leave through callbacks, which may be unset.
 */
#include "platform/renderers/qt/LayerListView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

void LayerListView::SetChoosesOnKeys(bool chooses, bool deleteChooses) {
  choosesOnKeys_ = chooses;
  // Delete cannot choose in a list where the keys do not choose at all.
  deleteChooses_ = chooses && deleteChooses;
}

QItemSelectionModel::SelectionFlags LayerListView::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  if (event != nullptr) {
    // A right click opens the context menu and chooses nothing: choosing may remove the entry.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      // A move event has no button of its own, so the held buttons are checked as well; on release
      // it is the other way round, as the left button is no longer among those held.
      if (mouse->button() != Qt::LeftButton && !(mouse->buttons() & Qt::LeftButton)) {
        return QItemSelectionModel::NoUpdate;
      }
    }
    if (choosesOnKeys_ && event->type() == QEvent::KeyPress) return QItemSelectionModel::NoUpdate;
  }
  return QListView::selectionCommand(index, event);
}

void LayerListView::keyPressEvent(QKeyEvent* event) {
  Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->matches(QKeySequence::Copy)) {
    if (onCopy) onCopy();
    event->accept();
    return;
  }
  if (choosesOnKeys_ && modifiers == Qt::NoModifier) {
    const int key = event->key();
    const bool chooses = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                         (deleteChooses_ && key == Qt::Key_Delete);
    if (chooses) {
      // The key is used up even when no entry is marked, so it does not reach QListView.
      if (currentIndex().isValid() && onKeyChoice) onKeyChoice(currentIndex().row());
      event->accept();
      return;
    }
  }
  QListView::keyPressEvent(event);
}

void LayerListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // The focus mark is on an entry from the moment the list has the focus.
  if (!currentIndex().isValid() && model() != nullptr && model()->rowCount() > 0) {
    // NoUpdate makes the first entry current without selecting it, so gaining the focus chooses
    // nothing.
    selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
  }
  viewport()->update();
}

void LayerListView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (!hasFocus() || !currentIndex().isValid()) return;
  QRect mark = visualRect(currentIndex());
  if (!mark.isValid()) return;
  // The mark spans the whole width of the viewport, not just the entry's text.
  mark.setLeft(0);
  mark.setRight(viewport()->width() - 1);
  QPainter painter(viewport());
  const bool selected = selectionModel()->isSelected(currentIndex());
  QPen pen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  // drawRect with a thin pen covers one pixel more than the width and height; without the
  // reduction, the right edge of a mark 200 wide would fall on column 200, outside the viewport.
  painter.drawRect(mark.adjusted(0, 0, -1, -1));
}

void LayerListView::contextMenuEvent(QContextMenuEvent* event) {
  if (!onContextMenu) {
    QListView::contextMenuEvent(event);
    return;
  }
  // A menu opened from the keyboard has no meaningful pointer position, so it belongs to the
  // marked entry.
  QModelIndex at = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos())
                                                               : currentIndex();
  onContextMenu(at.isValid() ? at.row() : -1, event->globalPos());
  event->accept();
}
