#pragma once

#include <string>

class QtRenderer;

/// Scripted input and a picture of a window, for the program's documentation: each time the loop
/// waits for input, the next step is delivered to the innermost modal dialog (or the main
/// dialog); when no step is left, the innermost window is drawn with its caption into a PNG file
/// and the main window is closed. Message boxes are answered at once.
///
/// Steps, separated by ";": "click:ID", "choose:ID:INDEX", "enter", "escape", "alt:LETTER".
/// Answers false, with a message, when a step cannot be read.
bool InstallScreenshotScript(QtRenderer& renderer, const std::string& imagePath,
                             const std::string& steps, std::string* error);
