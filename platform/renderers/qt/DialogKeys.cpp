/*
 * Filters the key and focus events of a dialog's widgets and turns them into calls on the layer's
 * dialog. A key is first claimed at ShortcutOverride and acts only at the KeyPress that follows,
 * where template shortcuts come first, then moves in the keyboard order, then Enter, Escape and
 * Alt with a letter or digit. What none of these takes goes on to the widget. Focus runs both
 * ways: Focus sets the layer's focus and then Qt's, while FocusMoved carries a change of Qt's
 * focus back to the layer.
 */
#include "platform/renderers/qt/DialogKeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QVariant>
#include <QWidget>

#include <span>
#include <string>

#include "platform/renderers/qt/LayerListView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"

namespace {
// Enter chooses the marked entry of a list whose choice acts, instead of the dialog's OK.
bool ListTakes(QObject* object, const QKeyEvent& key) {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  auto* list = dynamic_cast<LayerListView*>(object);
  return list != nullptr && list->ChoosesOnKeys();
}
}  // namespace

// Both references are kept, so the dialog and the counter must outlive this object. The counter is
// read again at each focus change, which is why it is not copied.
DialogKeys::DialogKeys(TDialog& dialog, const int& applying, QObject* parent)
    : QObject(parent), dialog_(dialog), applying_(applying) {}

namespace {
// The key as the templates write their shortcuts ("F1", "Ctrl+Q"); "" for a lone modifier.
std::string ShortcutText(const QKeyEvent& key) {
  // Keys on the numeric pad carry an extra flag that would otherwise become part of the text and
  // spoil the match.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() == 0 || key.key() == Qt::Key_unknown || key.key() == Qt::Key_Control ||
      key.key() == Qt::Key_Shift || key.key() == Qt::Key_Alt || key.key() == Qt::Key_Meta) {
    return std::string();
  }
  // The portable form does not depend on the user's language, so it can be compared with the
  // template's text.
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key.key())))
      .toString(QKeySequence::PortableText)
      .toStdString();
}

bool IsShortcut(const TDialog& dialog, const QKeyEvent& key) {
  if (dialog.Template().shortcuts.empty()) return false;
  const std::string text = ShortcutText(key);
  for (const ControlShortcut& shortcut : dialog.Template().shortcuts) {
    // An exact comparison: a template has to spell its keys just as Qt's portable form does,
    // capitals included.
    if (text == shortcut.keys) return true;
  }
  return false;
}
}  // namespace

bool DialogKeys::eventFilter(QObject* object, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Taken before any shortcut of Qt's own (a button's mnemonic) can act.
      const QKeyEvent& key = *static_cast<QKeyEvent*>(event);
      if (IsShortcut(dialog_, key) || (Answers(key) && !ListTakes(object, key))) {
        // Accepting makes Qt send the key as an ordinary KeyPress instead of firing a shortcut.
        // Nothing is delivered yet, so the key acts once.
        event->accept();
        return true;
      }
      return false;
    }
    case QEvent::KeyPress: {
      const QKeyEvent& key = *static_cast<QKeyEvent*>(event);
      if (IsShortcut(dialog_, key)) {
        PressShortcut(dialog_, ShortcutText(key));
        if (onInput) onInput();
        return true;
      }
      if (MoveInKeyboardOrder(object, key)) {
        if (onInput) onInput();
        return true;
      }
      // Enter on a list that chooses by keys passes through to the list's own key handler.
      if (!Answers(key) || ListTakes(object, key)) return false;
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
  // Widgets without the index property are no controls of the layer, and their focus is ignored.
  if (!index.isValid() || !dialog_.IsWindow()) return;
  std::span<Control> controls = dialog_.Controls();
  size_t i = index.toULongLong();
  // The comparison ends the circle: when Focus has already told the layer, the FocusIn that
  // follows changes nothing.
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
  // Alt must be the only modifier, so Alt+Shift+A is left to the widget.
  if (modifiers != Qt::AltModifier) return false;
  return (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) ||
         (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9);
}

// Expects a key that Answers has accepted: whatever is neither Enter nor Escape is taken for a
// letter or digit without a check.
void DialogKeys::Deliver(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    PressEnter(dialog_);
  } else if (key.key() == Qt::Key_Escape) {
    PressEscape(dialog_);
  } else {
    // Qt's codes for digits lie below those for letters, so one comparison separates them. Key_7
    // becomes '7' and Key_C becomes 'c'.
    char letter = key.key() <= Qt::Key_9 ? static_cast<char>('0' + (key.key() - Qt::Key_0))
                                          : static_cast<char>('a' + (key.key() - Qt::Key_A));
    PressMnemonic(dialog_, letter);
  }
  if (onInput) onInput();
}

namespace {
bool Usable(const TDialog& dialog, int id) {
  const Control* control = dialog.FindControl(id);
  return control != nullptr && control->visible && control->enabled;
}
}  // namespace

int KeyboardGroupEntry(const TDialog& dialog, std::span<const int> group) {
  for (int id : group) {
    const Control* control = dialog.FindControl(id);
    // Usable has to come first, as it also rules out a null control. With 12 checked in a group of
    // 10, 11 and 12 the entry is 12; if 12 is disabled, the second loop gives 10.
    if (Usable(dialog, id) && control->kind == ControlKind::AutoRadioButton && control->check != 0) {
      return id;
    }
  }
  for (int id : group) {
    if (Usable(dialog, id)) return id;
  }
  return 0;
}

int FirstKeyboardStop(const TDialog& dialog) {
  for (const KeyboardGroup& group : dialog.Template().keyboardOrder) {
    if (int id = KeyboardGroupEntry(dialog, group)) return id;
  }
  return 0;
}

void DialogKeys::Focus(int id) {
  // The layer is told before the widget, so its focus moves even when there is no widget to focus.
  dialog_.SetFocusItem(id);
  if (!widgetOf) return;
  if (QWidget* widget = widgetOf(id)) widget->setFocus(Qt::TabFocusReason);
}

bool DialogKeys::MoveInKeyboardOrder(QObject* object, const QKeyEvent& key) {
  std::span<const KeyboardGroup> order = dialog_.Template().keyboardOrder;
  if (order.empty() || !dialog_.IsWindow()) return false;
  // Shift is let through here because Shift+Tab needs it; Ctrl+Tab or Alt+Down are not moves.
  Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (modifiers != Qt::NoModifier) return false;
  int current = dialog_.FocusedItem();
  QVariant index = object->property(kControlIndexProperty);
  if (index.isValid() && index.toULongLong() < dialog_.Controls().size()) {
    // The widget that received the key counts as the starting point, ahead of the layer's own
    // focus.
    current = dialog_.Controls()[index.toULongLong()].id;
  }
  // The number of groups stands for "in no group" until the search finds one.
  size_t group = order.size();
  size_t member = 0;
  for (size_t g = 0; g < order.size() && group == order.size(); ++g) {
    for (size_t m = 0; m < order[g].size(); ++m) {
      if (order[g][m] == current) {
        group = g;
        member = m;
      }
    }
  }

  const bool tab = key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier);
  // Shift+Tab can arrive as a key of its own or as Tab with Shift.
  const bool backTab = key.key() == Qt::Key_Backtab ||
                       (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier));
  if (tab || backTab) {
    const size_t count = order.size();
    for (size_t step = 1; step <= count; ++step) {
      size_t g = 0;
      if (group == count) {
        // From outside the groups, Tab starts at the first and Shift+Tab at the last.
        g = tab ? step - 1 : count - step;
      } else {
        // Adding count before subtracting keeps the unsigned value from going below zero. With 3
        // groups, Shift+Tab from group 0 tries 2, then 1, then 0 itself.
        g = tab ? (group + step) % count : (group + count - step) % count;
      }
      if (int id = KeyboardGroupEntry(dialog_, order[g])) {
        Focus(id);
        return true;
      }
    }
    return true;  // Nothing can take the focus; Tab leaves it where it is.
  }

  int forward = 0;
  if (key.key() == Qt::Key_Down || key.key() == Qt::Key_Right) forward = 1;
  if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Left) forward = -1;
  // Returning false leaves the arrow key to the focused widget.
  if (forward == 0 || group == order.size() || order[group].size() < 2 ||
      (key.modifiers() & Qt::ShiftModifier)) {
    return false;
  }
  const Control* focused = dialog_.FindControl(current);
  if (focused == nullptr || focused->IsList()) return false;  // lists move their own mark
  std::span<const int> members = order[group];
  const size_t size = members.size();
  // Goes round the other members once and wraps: from the last of three, Down tries member 0, then
  // 1. Unusable ones are passed over.
  for (size_t step = 1; step < size; ++step) {
    size_t m = forward > 0 ? (member + step) % size : (member + size - step) % size;
    int id = members[m];
    if (!Usable(dialog_, id)) continue;
    Focus(id);
    if (dialog_.FindControl(id)->kind == ControlKind::AutoRadioButton) ClickControl(dialog_, id);
    return true;
  }
  // No other member can take the focus; the key is still consumed, so the widget does not act on
  // it.
  return true;
}
