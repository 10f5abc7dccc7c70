#pragma once

#include <cstddef>
#include <span>

/// The kinds of control a dialog template can hold.
enum class ControlKind {
  PushButton,       ///< sends "clicked"
  CheckBox,         ///< the program sets its mark; a click only sends "clicked"
  AutoCheckBox,     ///< a click inverts the mark, then sends "clicked"
  AutoRadioButton,  ///< a click checks it and unchecks the rest of its group, then sends "clicked"
  ListBox,
  DropDownList,     ///< a combo box whose edit part is a fixed list
  StaticText,
  Icon,
  OwnerDrawButton,  ///< draws nothing; only takes clicks (and its mnemonic)
};

/// Style flags of a control in a template.
enum ControlStyle : unsigned {
  kStyleVisible = 1u << 0,
  kStyleTabStop = 1u << 1,
  kStyleGroup = 1u << 2,  ///< starts a group of controls
  kStyleSorted = 1u << 3,
  kStyleNotify = 1u << 4,  ///< a list that reports selection changes
  kStyleBorder = 1u << 5,
  kStyleVerticalScroll = 1u << 6,
  kStyleHorizontalScroll = 1u << 7,
  kStyleNoIntegralHeight = 1u << 8,
  kStyleAlignRight = 1u << 9,   ///< static text; left is the default
  kStyleAlignCenter = 1u << 10,  ///< static text or button text
  kStyleNoWrap = 1u << 11,
  kStyleDefaultButton = 1u << 12,
  kStyleDisabled = 1u << 13,
  kStyleCopyable = 1u << 14,       ///< list: the user can copy its entries (Ctrl+C, a menu)
  kStyleDeleteChooses = 1u << 15,  ///< list: the Delete key chooses the focused entry, as Space
};

/// One control of a dialog template; the position is in dialog units.
struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;  ///< caption, or the icon's resource name for an icon
  int x, y, width, height;
  unsigned style;
};

/// Style flags of a dialog template.
enum DialogStyle : unsigned {
  kDialogChild = 1u << 0,  ///< a client dialog without caption or frame
  kDialogBorder = 1u << 1,
  kDialogCaption = 1u << 2,
  kDialogSystemMenu = 1u << 3,
  kDialogModalFrame = 1u << 4,
};

/// One stop of a dialog's keyboard order: the controls that Tab reaches together, in the order
/// in which the arrow keys move between them.
using KeyboardGroup = std::span<const int>;

/// The name a screen reader gives a control whose own text does not name it (a list, a click
/// target over a label or an icon).
struct ControlName {
  int id;
  const char* name;
};

/// A key that clicks a control, written as "F1" or "Ctrl+Q" (modifiers Ctrl, Alt, Shift before
/// the key, joined by "+").
struct ControlShortcut {
  const char* keys;
  int id;
};

/// A dialog template: the dialog's frame and its controls in template order, which is also the
/// stacking order and, unless the template gives a keyboard order, the tab order.
struct DialogTemplate {
  const char* name;
  const char* caption;
  int x, y, width, height;  ///< in dialog units, relative to the owner
  unsigned style;
  const char* fontName;
  int fontPoints;
  std::span<const ControlTemplate> controls;
  /// The order in which Tab and Shift+Tab move through the groups of controls (hidden and
  /// disabled ones are passed over); empty: the tab stops in template order.
  std::span<const KeyboardGroup> keyboardOrder = {};
  /// Names for assistive technologies of the controls that need one.
  std::span<const ControlName> accessibleNames = {};
  /// Keys that click a control; of several controls for one key the first visible, enabled one.
  std::span<const ControlShortcut> shortcuts = {};
};

/// The accessible name a template gives control id, or nullptr.
const char* AccessibleNameOf(const DialogTemplate& dialogTemplate, int id);

/// Makes the program's templates known to the layer; dialogs are then created by name.
void InstallDialogTemplates(std::span<const DialogTemplate* const> templates);

/// The installed template of that name (compared without regard to case), or nullptr.
const DialogTemplate* FindDialogTemplate(const char* name);
