#pragma once

#include <QObject>

#include <functional>
#include <span>

class QKeyEvent;
class QWidget;
class TDialog;

/// Turns the keys that dialogs answer themselves into the layer's input: Alt and a letter,
/// Enter and Escape. It also keeps the layer's focus where the user moved it (not where the
/// renderer's own changes moved Qt's focus). In a dialog whose template has a keyboard order,
/// Tab and Shift+Tab move through its groups and the arrow keys within a group (checking an
/// automatic radio button they reach).
class DialogKeys : public QObject {
 public:
  /// applying: above 0 while the renderer itself changes widgets.
  DialogKeys(TDialog& dialog, const int& applying, QObject* parent);

  /// Called after a key became the layer's input.
  std::function<void()> onInput;
  /// The widget of a control, by id (nullptr for none).
  std::function<QWidget*(int id)> widgetOf;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  static bool Answers(const QKeyEvent& key);
  void Deliver(const QKeyEvent& key);
  void FocusMoved(QObject* object);
  bool MoveInKeyboardOrder(QObject* object, const QKeyEvent& key);
  void Focus(int id);

  TDialog& dialog_;
  const int& applying_;
};

/// The control a keyboard group is entered at: its checked radio button, or else its first
/// visible and enabled control; 0 when none can take the focus.
int KeyboardGroupEntry(const TDialog& dialog, std::span<const int> group);
/// The first control of a dialog's keyboard order that can take the focus, 0 for none (or no
/// keyboard order).
int FirstKeyboardStop(const TDialog& dialog);

/// The name of the widget property that holds a control's index in its dialog.
inline constexpr const char* kControlIndexProperty = "korvelinControlIndex";
