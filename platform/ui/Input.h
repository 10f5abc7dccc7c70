#pragma once

#include <string>

class TDialog;
class TWindow;

// User input as a renderer (or a test) delivers it. Each function changes control state the way
// the control itself would and queues the resulting command, exactly as a real click would.
// Input to a control that is hidden or disabled, or to a dialog that is not a window, is ignored.

/// A click on a control: automatic check boxes and radio buttons change their marks first.
void ClickControl(TDialog& dialog, int id);
/// The user moves the selection of a list box or drop-down list to index.
void ChooseListEntry(TDialog& dialog, int id, int index);
/// A press of the primary mouse button on entry index of a list box: chooses it as
/// ChooseListEntry does, unless it is the selected entry already. The second press of a double
/// click (secondOfDouble) is nothing, so that a double click acts as one click.
void PressListEntry(TDialog& dialog, int id, int index, bool secondOfDouble);
/// Type-ahead in a list: the entry that the typed text moves the focus mark to from the marked
/// entry from (-1 for none), or -1 when no entry matches. An entry matches when its text, the
/// name inside its brackets ("[name]") or the part after its drive ("c:\name\") begins with
/// typed, without regard to A-Z case. One letter (or one letter typed again and again) steps on
/// to the next entry after from that has it, round to the start; a longer text searches from
/// from itself on. Type-ahead only moves the mark; nothing is chosen.
int TypeAheadEntry(const TDialog& dialog, int id, int from, const std::string& typed);
/// Enter: presses the focused push button, otherwise sends the OK command.
void PressEnter(TDialog& dialog);
/// Escape: sends the cancel command.
void PressEscape(TDialog& dialog);
/// Alt and a letter: clicks the first visible, enabled control whose text marks that letter with
/// "&". A push button reached so leaves the keyboard focus where it was, so that the user goes
/// on from there (Alt+A adds the browsed path and the directory list keeps the focus); other
/// controls take it, as a click gives it. Answers whether one was found.
bool PressMnemonic(TDialog& dialog, char letter);
/// A key of the dialog template's shortcuts ("F1", "Ctrl+Q"): clicks the first visible, enabled
/// control it names, leaving the focus where it was. Answers whether one was clicked.
bool PressShortcut(TDialog& dialog, const std::string& keys);
/// A close request from outside the program for a frame window or a dialog.
void RequestClose(TWindow& window);
