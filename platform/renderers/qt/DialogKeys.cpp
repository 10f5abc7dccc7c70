#include "platform/renderers/qt/DialogKeys.h"

#include <QKeyEvent>
#include <QVariant>

#include <span>

#include "platform/ui/Control.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

DialogKeys::DialogKeys(TDialog& dialog, const int& applying, QObject* parent)
    : QObject(parent), dialog_(dialog), applying_(applying) {}

bool DialogKeys::eventFilter(QObject* object, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Taken before any shortcut of Qt's own (a button's mnemonic) can act.
      if (Answers(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
      }
      return false;
    case QEvent::KeyPress: {
      const QKeyEvent& key = *static_cast<QKeyEvent*>(event);
      if (!Answers(key)) return false;
      Deliver(key);
      return true;
    }
    case QEvent::FocusIn:
      FocusMoved(object);
      return false;
    default:
      return false;
  }
}

void DialogKeys::FocusMoved(QObject* object) {
  // Qt moves its focus on by itself when the renderer hides the focused widget; the layer's
  // focus stays where the program put it.
  if (applying_ > 0) return;
  QVariant index = object->property(kControlIndexProperty);
  if (!index.isValid() || !dialog_.IsWindow()) return;
  std::span<Control> controls = dialog_.Controls();
  size_t i = index.toULongLong();
  if (i < controls.size() && dialog_.FocusedItem() != controls[i].id) {
    dialog_.SetFocusItem(controls[i].id);
  }
}

bool DialogKeys::Answers(const QKeyEvent& key) {
  Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    return modifiers == Qt::NoModifier;
  }
  if (key.key() == Qt::Key_Escape) return modifiers == Qt::NoModifier;
  if (modifiers != Qt::AltModifier) return false;
  return (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) ||
         (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9);
}

void DialogKeys::Deliver(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    PressEnter(dialog_);
  } else if (key.key() == Qt::Key_Escape) {
    PressEscape(dialog_);
  } else {
    char letter = key.key() <= Qt::Key_9 ? static_cast<char>('0' + (key.key() - Qt::Key_0))
                                          : static_cast<char>('a' + (key.key() - Qt::Key_A));
    PressMnemonic(dialog_, letter);
  }
  if (onInput) onInput();
}
