/*
 * Turns clicks, key presses and list moves into changes of control state, followed by a command
 * queued on the current event loop. The state changes before the command is posted, so its handler
 * finds the new mark or selection in place. Mouse clicks, mnemonics and shortcuts share one click
 * path and differ only in whether the control takes the focus. Without a current event loop the
 * state still changes, but no command is sent.
 */
#include "platform/ui/Input.h"

#include <cctype>

#include "platform/ui/Dialog.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowConstants.h"

namespace {
bool Accepts(TDialog& dialog, const Control* control) {
  // The null test comes before the reads of the control because callers pass the result of
  // FindControl on without testing it.
  return dialog.IsWindow() && control != nullptr && control->visible && control->enabled;
}

void Post(TDialog& dialog, int id, int notification) {
  if (EventLoop* loop = CurrentEventLoop()) loop->PostCommand(&dialog, id, notification);
}

// Unchecks the other automatic radio buttons of the group that holds index.
void CheckRadioInGroup(TDialog& dialog, size_t index) {
  std::span<Control> controls = dialog.Controls();
  // Walks back to the nearest control with kStyleGroup, or to control 0 if none has it. With that
  // style on controls 2 and 6 and index 4, first becomes 2 and the loop below covers 2 to 5.
  size_t first = index;
  while (first > 0 && (controls[first].style & kStyleGroup) == 0) --first;
  for (size_t i = first; i < controls.size(); ++i) {
    // The first control may carry the group style itself, so only a later one with it ends the
    // group.
    if (i > first && (controls[i].style & kStyleGroup) != 0) break;
    if (controls[i].kind != ControlKind::AutoRadioButton) continue;
    dialog.SetCheck(controls[i].id, i == index ? 1 : 0);
  }
}

// Gives the lower-case character after the first single '&', or '\0' without one. In "Save &&
// E&xit" the pair is skipped as a literal ampersand and the result is 'x'; a trailing '&' marks
// nothing.
char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return '\0';
}
}  // namespace

namespace {
void Click(TDialog& dialog, int id, bool takesFocus) {
  Control* control = dialog.FindControl(id);
  if (!Accepts(dialog, control)) return;
  switch (control->kind) {
    case ControlKind::AutoCheckBox:
      dialog.SetCheck(id, control->check ? 0 : 1);
      break;
    case ControlKind::AutoRadioButton:
      // The index is the control's distance from the start of Controls(), so FindControl has to
      // return an element of that same array.
      CheckRadioInGroup(dialog, static_cast<size_t>(control - dialog.Controls().data()));
      break;
    case ControlKind::StaticText:
    case ControlKind::Icon:
    case ControlKind::ListBox:
    case ControlKind::DropDownList:
      return;  // These report no click.
    // A plain CheckBox lands here: its mark stays as it is and only the click is reported.
    default:
      break;
  }
  if (control->kind == ControlKind::PushButton || control->kind == ControlKind::CheckBox ||
      control->kind == ControlKind::AutoCheckBox || control->kind == ControlKind::AutoRadioButton) {
    if (takesFocus && (control->style & kStyleTabStop)) dialog.SetFocusItem(id);
  }
  Post(dialog, id, kNotifyClicked);
}

// The text type-ahead compares with: the whole entry, the name of a "[name]" entry, or the
// rest of a drive-form path after its drive.
bool MatchesTyped(const std::string& entry, const std::string& typed) {
  const auto startsAt = [&](size_t offset) {
    if (entry.size() < offset + typed.size()) return false;
    for (size_t i = 0; i < typed.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(entry[offset + i])) !=
          std::tolower(static_cast<unsigned char>(typed[i]))) {
        return false;
      }
    }
    return true;
  };
  if (startsAt(0)) return true;
  if (!entry.empty() && entry[0] == '[' && startsAt(1)) return true;
  // Typing "te" finds "c:\temp\" at offset 3. The size test keeps the reads at 1 and 2 in range
  // and rules out a bare "c:\".
  return entry.size() > 3 && entry[1] == ':' && entry[2] == '\\' && startsAt(3);
}
}  // namespace

void ClickControl(TDialog& dialog, int id) { Click(dialog, id, true); }

void PressListEntry(TDialog& dialog, int id, int index, bool secondOfDouble) {
  if (secondOfDouble) return;
  const Control* control = dialog.FindControl(id);
  if (control == nullptr || control->kind != ControlKind::ListBox) return;
  if (control->selection == index) return;  // Choosing the selected entry changes nothing.
  ChooseListEntry(dialog, id, index);
}

int TypeAheadEntry(const TDialog& dialog, int id, int from, const std::string& typed) {
  const Control* control = dialog.FindControl(id);
  if (control == nullptr || !control->IsList() || typed.empty()) return -1;
  const size_t count = control->entries.Size();
  if (count == 0) return -1;
  // A letter, or the same letter again and again, steps on to the next entry with that letter;
  // a longer text narrows the search from the marked entry on.
  const bool repeated = typed.find_first_not_of(typed[0]) == std::string::npos;
  const std::string wanted = repeated ? typed.substr(0, 1) : typed;
  // With 5 entries and the mark on 4, "ss" is reduced to "s" and starts at (4 + 1) % 5 = 0, while
  // "sa" starts at 4 itself.
  size_t start = from < 0 || static_cast<size_t>(from) >= count ? 0 : static_cast<size_t>(from);
  if (repeated && from >= 0) start = (start + 1) % count;
  // Visits each entry once. After a step on, the marked entry comes last, so a sole match is found
  // again.
  for (size_t step = 0; step < count; ++step) {
    const size_t index = (start + step) % count;
    if (MatchesTyped(control->entries.At(index), wanted)) return static_cast<int>(index);
  }
  return -1;
}

void ChooseListEntry(TDialog& dialog, int id, int index) {
  Control* control = dialog.FindControl(id);
  if (!Accepts(dialog, control) || !control->IsList()) return;
  if (index < 0 || static_cast<size_t>(index) >= control->entries.Size()) return;
  dialog.SetSelIndex(id, index);
  // The selection is set in either case, but a list box without kStyleNotify changes silently.
  bool notifies = control->kind == ControlKind::DropDownList || (control->style & kStyleNotify);
  if (notifies) Post(dialog, id, kNotifySelectionChanged);
}

// Tries the focused push button, then the first usable default button in control order, and last
// posts IDOK even if no control has that id.
void PressEnter(TDialog& dialog) {
  if (!dialog.IsWindow()) return;
  const Control* focused = dialog.FindControl(dialog.FocusedItem());
  if (Accepts(dialog, focused) && focused->kind == ControlKind::PushButton) {
    Post(dialog, focused->id, kNotifyClicked);
    return;
  }
  for (const Control& control : dialog.Controls()) {
    if (control.kind == ControlKind::PushButton && (control.style & kStyleDefaultButton) &&
        control.visible && control.enabled) {
      Post(dialog, control.id, kNotifyClicked);
      return;
    }
  }
  Post(dialog, IDOK, kNotifyClicked);
}

void PressEscape(TDialog& dialog) {
  if (dialog.IsWindow()) Post(dialog, IDCANCEL, kNotifyClicked);
}

bool PressMnemonic(TDialog& dialog, char letter) {
  char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const Control& control : dialog.Controls()) {
    // Labels and icons are passed over so that a mark in their text does not use up the letter.
    if (control.kind == ControlKind::StaticText || control.kind == ControlKind::Icon) continue;
    if (!control.visible || !control.enabled) continue;
    if (MnemonicOf(control.text) != wanted) continue;
    Click(dialog, control.id, control.kind != ControlKind::PushButton);
    return true;
  }
  return false;
}

bool PressShortcut(TDialog& dialog, const std::string& keys) {
  for (const ControlShortcut& shortcut : dialog.Template().shortcuts) {
    if (keys != shortcut.keys) continue;
    const Control* control = dialog.FindControl(shortcut.id);
    // Goes on rather than giving up, so one key can be listed for several controls and the first
    // usable one gets it.
    if (!Accepts(dialog, control)) continue;
    Click(dialog, shortcut.id, false);
    return true;
  }
  return false;
}

// Only queues the request; CanClose is not asked here.
void RequestClose(TWindow& window) {
  if (!window.IsWindow()) return;
  if (EventLoop* loop = CurrentEventLoop()) loop->PostCloseRequest(&window);
}
