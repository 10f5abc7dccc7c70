/*
 * Tracks how many rows Qt's views have been told about, apart from the live entries that supply
 * the texts. Changes must be reported after the entries have changed, because their new size
 * decides whether a change is announced at once, left waiting or marks the model stale for
 * Synchronize.
 */
#include "platform/renderers/qt/ControlListModel.h"

#include "platform/ui/Control.h"

ControlListModel::ControlListModel(const Control& control, QObject* parent)
    : QAbstractListModel(parent), control_(control) {
  rows_ = static_cast<int>(control_.entries.Size());
}

int ControlListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant ControlListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_) return QVariant();
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return QVariant();
  size_t row = static_cast<size_t>(index.row());
  // A stale model can have more announced rows than entries left, so the live size is checked too.
  if (row >= control_.entries.Size()) return QVariant();
  return QString::fromUtf8(control_.entries.At(row));
}

bool ControlListModel::Pending() const {
  return stale_ || static_cast<size_t>(rows_) != control_.entries.Size();
}

void ControlListModel::Inserted(size_t index) {
  if (stale_) return;
  size_t size = control_.entries.Size();
  // An entry appended at the end leaves every announced row as it was.
  if (index + 1 == size) return;
  // Exactly one entry more than announced means no append is waiting, so index is also the views'
  // row.
  if (static_cast<size_t>(rows_) + 1 == size) {
    beginInsertRows(QModelIndex(), static_cast<int>(index), static_cast<int>(index));
    ++rows_;
    endInsertRows();
    return;
  }
  stale_ = true;
}

void ControlListModel::Erased(size_t index) {
  if (stale_) return;
  size_t size = control_.entries.Size();
  if (static_cast<size_t>(rows_) == size + 1) {
    beginRemoveRows(QModelIndex(), static_cast<int>(index), static_cast<int>(index));
    --rows_;
    endRemoveRows();
    return;
  }
  // An entry that was never announced leaves the announced rows as they were.
  if (index >= static_cast<size_t>(rows_)) return;
  // With 3 rows announced and 5 entries, erasing entry 1 lands here: appends still wait, so a
  // reset follows.
  stale_ = true;
}

void ControlListModel::Cleared() {
  beginResetModel();
  rows_ = 0;
  stale_ = false;
  endResetModel();
}

void ControlListModel::Synchronize() {
  size_t size = control_.entries.Size();
  if (stale_) {
    beginResetModel();
    rows_ = static_cast<int>(size);
    stale_ = false;
    endResetModel();
    return;
  }
  if (static_cast<size_t>(rows_) < size) {
    // The last row is inclusive: 3 announced and 5 entries give rows 3 to 4.
    beginInsertRows(QModelIndex(), rows_, static_cast<int>(size) - 1);
    rows_ = static_cast<int>(size);
    endInsertRows();
  }
}
