#pragma once

class TDialog;
class TWindow;

// User input as a renderer (or a test) delivers it. Each function changes control state the way
// the control itself would and queues the resulting command, exactly as a real click would.
// Input to a control that is hidden or disabled, or to a dialog that is not a window, is ignored.

/// A click on a control: automatic check boxes and radio buttons change their marks first.
void ClickControl(TDialog& dialog, int id);
/// The user moves the selection of a list box or drop-down list to index.
void ChooseListEntry(TDialog& dialog, int id, int index);
/// Enter: presses the focused push button, otherwise sends the OK command.
void PressEnter(TDialog& dialog);
/// Escape: sends the cancel command.
void PressEscape(TDialog& dialog);
/// Alt and a letter: clicks the first visible, enabled control whose text marks that letter with
/// "&". Answers whether one was found.
bool PressMnemonic(TDialog& dialog, char letter);
/// A close request from outside the program for a frame window or a dialog.
void RequestClose(TWindow& window);
