#include "platform/renderers/qt/LayerListView.h"

#include <QApplication>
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
      if (mouse->button() != Qt::LeftButton && !(mouse->buttons() & Qt::LeftButton)) {
        return QItemSelectionModel::NoUpdate;
      }
    }
    if (choosesOnKeys_ && event->type() == QEvent::KeyPress) return QItemSelectionModel::NoUpdate;
    // Presses reach the layer through onEntryPress, one per click.
    if (choosesOnKeys_ && onEntryPress && event->type() != QEvent::KeyPress) {
      return QItemSelectionModel::NoUpdate;
    }
  }
  // Type-ahead (no event) only moves the mark in a list whose choice acts.
  if (event == nullptr && choosesOnKeys_) return QItemSelectionModel::NoUpdate;
  return QListView::selectionCommand(index, event);
}

void LayerListView::keyPressEvent(QKeyEvent* event) {
  Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->matches(QKeySequence::Copy)) {
    if (onCopy) onCopy();
    event->accept();
    return;
  }
  // Shift+F10 opens the context menu, as the menu key does.
  if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier && onContextMenu) {
    const QRect mark = visualRect(currentIndex());
    const QPoint at = mark.isValid() ? mark.center() : QPoint(0, 0);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
    contextMenuEvent(&menu);
    event->accept();
    return;
  }
  if (choosesOnKeys_ && modifiers == Qt::NoModifier) {
    const int key = event->key();
    const bool chooses = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                         (deleteChooses_ && key == Qt::Key_Delete);
    if (chooses) {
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

void LayerListView::MarkRow(int row) {
  if (model() == nullptr || row < 0 || row >= model()->rowCount()) return;
  selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
  scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
  viewport()->update();
}

void LayerListView::keyboardSearch(const QString& search) {
  if (!choosesOnKeys_ || !typeAhead) {
    QListView::keyboardSearch(search);
    return;
  }
  // Letters typed within the platform's interval make one text, as in any list.
  if (!typing_.isValid() || typing_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
  typing_.start();
  typed_ += search.toStdString();
  const int from = currentIndex().isValid() ? currentIndex().row() : -1;
  int row = typeAhead(from, typed_);
  if (row < 0 && typed_.size() > search.toStdString().size()) {
    // A text that matches nothing starts again from what was just typed.
    typed_ = search.toStdString();
    row = typeAhead(from, typed_);
  }
  MarkRow(row);
}

void LayerListView::mousePressEvent(QMouseEvent* event) {
  QListView::mousePressEvent(event);
  if (!choosesOnKeys_ || !onEntryPress || event->button() != Qt::LeftButton) return;
  // A press soon after the last one and near it is the second of a double click, whether the
  // platform reports it as a press or as a double click.
  const QPoint where = event->position().toPoint();
  const quint64 when = event->timestamp();
  const bool second = pressedBefore_ && when >= lastPressTime_ &&
                      when - lastPressTime_ < static_cast<quint64>(QApplication::doubleClickInterval()) &&
                      (where - lastPressAt_).manhattanLength() < QApplication::startDragDistance();
  pressedBefore_ = true;
  lastPressTime_ = when;
  lastPressAt_ = where;
  const QModelIndex at = indexAt(where);
  if (!at.isValid()) return;
  if (!second) MarkRow(at.row());
  onEntryPress(at.row(), second);
}

void LayerListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!choosesOnKeys_ || !onEntryPress) {
    QListView::mouseDoubleClickEvent(event);
    return;
  }
  // The first press has chosen; the list may have changed under the pointer since.
  if (event->button() == Qt::LeftButton) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) onEntryPress(at.row(), true);
  }
  event->accept();
}
