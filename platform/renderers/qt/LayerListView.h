#pragma once

#include <QListView>

#include <functional>

class QContextMenuEvent;

/// A list box's view. In a list whose choice acts (a notifying list whose entries are not for
/// copying: the path list and the directory list), the arrow keys move only a focus mark and
/// Space or Enter (and Delete where the control says so) choose the marked entry; a click with
/// the left button chooses at once. Every list draws a visible mark around its focused entry
/// while it has the keyboard focus.
class LayerListView : public QListView {
 public:
  explicit LayerListView(QWidget* parent) : QListView(parent) {}

  /// Whether the keys only mark and Space or Enter choose.
  void SetChoosesOnKeys(bool chooses, bool deleteChooses);
  bool ChoosesOnKeys() const { return choosesOnKeys_; }

  /// Called with the row that Space, Enter or Delete chose.
  std::function<void(int row)> onKeyChoice;
  /// Called for a context menu at a global position over row (-1: no row there).
  std::function<void(int row, const QPoint& globalPosition)> onContextMenu;
  /// Called for the copy key (Ctrl+C and the platform's copy key).
  std::function<void()> onCopy;

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool choosesOnKeys_ = false;
  bool deleteChooses_ = false;
};
