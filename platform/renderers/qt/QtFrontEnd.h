#pragma once

#include <memory>

#include "platform/ui/Renderer.h"

/// Starts Qt's application object and answers the renderer that draws the program's windows on
/// it (and keeps the application object alive). Qt is given only the program's name, so that
/// the command line stays the program's own. Qt sets the C library's locale from the
/// environment; LC_NUMERIC is set back to "C" at once, so that numbers in files keep their form.
///
/// A developer option for pictures of the windows, in builds with test hooks only: with
/// KORVELIN_SCREENSHOT naming a PNG file, the input in KORVELIN_SCREENSHOT_INPUT is delivered step
/// by step and the window is then drawn into the file (see ScreenshotScript.h).
std::unique_ptr<Renderer> StartQtFrontEnd(const char* programName);
