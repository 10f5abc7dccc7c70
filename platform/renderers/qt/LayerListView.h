#pragma once

#include <QElapsedTimer>
#include <QListView>

#include <functional>
#include <string>

class QContextMenuEvent;

/// A list box's view. In a list whose choice acts (a notifying list whose entries are not for
/// copying: the path list and the directory list), the arrow keys move only a focus mark and
/// Space or Enter (and Delete where the control says so) choose the marked entry; a press of the
/// left button chooses at once, and the second press of a double click does nothing. Typed
/// letters move only the mark (type-ahead). Every list draws a visible mark around its focused
/// entry while it has the keyboard focus.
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
  /// In a list whose choice acts: called for a press of the left button on row; secondOfDouble
  /// for the second press of a double click.
  std::function<void(int row, bool secondOfDouble)> onEntryPress;
  /// In a list whose choice acts: the row that text typed from the marked row moves the mark to,
  /// -1 for none.
  std::function<int(int from, const std::string& typed)> typeAhead;

  /// Moves the focus mark to row without choosing it (type-ahead, a list just refilled).
  void MarkRow(int row);
  void keyboardSearch(const QString& search) override;

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool choosesOnKeys_ = false;
  bool deleteChooses_ = false;
  std::string typed_;     // type-ahead text typed so far
  QElapsedTimer typing_;  // since the last typed letter
  // The last press of the left button: its time stamp and place.
  bool pressedBefore_ = false;
  quint64 lastPressTime_ = 0;
  QPoint lastPressAt_;
};
