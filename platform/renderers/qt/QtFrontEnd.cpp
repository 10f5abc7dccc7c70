/*
 * Starts Qt with a made-up command line and wraps the application object in the renderer, which
 * takes it over.
 */
#include "platform/renderers/qt/QtFrontEnd.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/renderers/qt/QtRenderer.h"
#include "platform/renderers/qt/ScreenshotScript.h"
#include "platform/system/TestHooks.h"

std::unique_ptr<Renderer> StartQtFrontEnd(const char* programName) {
  // QApplication keeps references to the count and the vector for its whole life.
  static std::string name = programName != nullptr ? programName : "korvelin";
  static char* arguments[] = {name.data(), nullptr};
  static int count = 1;
  auto application = std::make_unique<QApplication>(count, arguments);
  // Has to follow the construction of QApplication, which is what changes the locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("korvelin"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.korvelin.Korvelin"));
  auto renderer = std::make_unique<QtRenderer>(std::move(application));

  const char* screenshot = TestHookSetting("KORVELIN_SCREENSHOT");
  if (screenshot != nullptr && screenshot[0] != '\0') {
    const char* input = TestHookSetting("KORVELIN_SCREENSHOT_INPUT");
    std::string error;
    // An input that cannot be installed is only reported; the renderer is returned all the same.
    if (!InstallScreenshotScript(*renderer, screenshot, input ? input : "", &error)) {
      std::fprintf(stderr, "korvelin: KORVELIN_SCREENSHOT_INPUT: %s\n", error.c_str());
    }
  }
  return renderer;
}
