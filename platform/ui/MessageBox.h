#pragma once

class TWindow;

/// Shows a modal message box with a text, a title and one OK button, owned by a window.
void ShowMessageBox(TWindow* owner, const char* text, const char* title);

/// From now on, message boxes that would wait for an answer are written to standard error as
/// "TITLE: TEXT" instead: for a run that nobody watches, which must never wait on one.
void SetMessageBoxesUnattended();
/// Asks a question with Yes and No buttons, owned by a window; true for Yes. Where nobody can
/// answer (no display, an unattended run), the answer is Yes.
bool AskYesNo(TWindow* owner, const char* text, const char* title);
