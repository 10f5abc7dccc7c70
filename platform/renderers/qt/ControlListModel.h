#pragma once

#include <QAbstractListModel>

struct Control;

/// The entries of a list box or drop-down list as a model for Qt's views. The rows are read from
/// the control's own entries; changes are announced to the views in batches: entries appended at
/// the end are announced together at the next Synchronize, and any other change that cannot be
/// announced by itself resets the model then.
class ControlListModel : public QAbstractListModel {
 public:
  ControlListModel(const Control& control, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  /// The control gained an entry at index.
  void Inserted(size_t index);
  /// The control lost entry index.
  void Erased(size_t index);
  /// The control lost every entry.
  void Cleared();
  /// Announces every change not yet announced, so that the rows equal the entries.
  void Synchronize();
  /// Whether changes wait for Synchronize.
  bool Pending() const;

 private:
  const Control& control_;
  int rows_ = 0;
  bool stale_ = false;  // the announced rows no longer match the entries by appends alone
};
