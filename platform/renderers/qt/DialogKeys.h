#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class TDialog;

/// Turns the keys that dialogs answer themselves into the layer's input: Alt and a letter,
/// Enter and Escape. It also keeps the layer's focus where the user moved it (not where the
/// renderer's own changes moved Qt's focus).
class DialogKeys : public QObject {
 public:
  /// applying: above 0 while the renderer itself changes widgets.
  DialogKeys(TDialog& dialog, const int& applying, QObject* parent);

  /// Called after a key became the layer's input.
  std::function<void()> onInput;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  static bool Answers(const QKeyEvent& key);
  void Deliver(const QKeyEvent& key);
  void FocusMoved(QObject* object);

  TDialog& dialog_;
  const int& applying_;
};

/// The name of the widget property that holds a control's index in its dialog.
inline constexpr const char* kControlIndexProperty = "korvelinControlIndex";
