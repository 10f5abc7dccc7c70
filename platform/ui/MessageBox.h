#pragma once

class TWindow;

/// Shows a modal message box with a text, a title and one OK button, owned by a window.
void ShowMessageBox(TWindow* owner, const char* text, const char* title);
