/*
 * Checks a screenshot script end to end: its steps reach the dialog as commands, then the window
 * is drawn to a file and the run ends. InstallScreenshotScript puts the script in the renderer's
 * wait hook, so the test installs it first and then wraps that hook to note the dialog's size. A
 * script with an unreadable step must be refused with a message that names the step.
 */
#include "platform/renderers/qt/ScreenshotScript.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <string>

#include "platform/renderers/qt/QtRenderer.h"
#include "platform/ui/Renderer.h"
#include "tests/platform/renderers/qt/QtTestSupport.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

class ScriptedApplication : public TApplication {
 public:
  explicit ScriptedApplication(Commands* log) : log_(log) {}
  void InitMainWindow() override {
    dialog = new RecordingDialog(nullptr, log_);
    auto* frame = new TFrameWindow(nullptr, "Scripted", dialog, true);
    frame->Attr.Style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    SetMainWindow(frame);
  }
  RecordingDialog* dialog = nullptr;

 private:
  Commands* log_;
};

TEST(ScreenshotScriptTest, StepsAreDeliveredThenTheWindowIsDrawnAndClosed) {
  InstallQtTestTemplates();
  TemporaryDirectory directory;
  const std::string image = (directory.Path() / "window.png").string();
  QtRenderer renderer;
  SetRenderer(&renderer);
  std::string error;
  ASSERT_TRUE(InstallScreenshotScript(renderer, image, "click:11;alt:g;enter", &error)) << error;
  Commands commands;
  QSize client;
  {
    ScriptedApplication application(&commands);
    application.dialog = nullptr;
    // The capture copies the installed script before the assignment replaces the hook, so the
    // wrapper can still call it.
    renderer.onWait = [&, script = renderer.onWait](TApplication& running) {
      if (application.dialog != nullptr) {
        // Measured before the script runs, since the script may close the window in this same
        // call; the last size noted is compared with the image.
        client = renderer.WindowWidget(*application.dialog)->size();
      }
      script(running);
    };
    application.Run();
  }
  SetRenderer(nullptr);
  // Alt+G presses Go and leaves the focus on Mark, so Enter sends the OK command.
  EXPECT_EQ(commands, (Commands{{kQtCheck, kNotifyClicked},
                                {kQtButton, kNotifyClicked},
                                {IDOK, kNotifyClicked}}));
  QImage drawn(QString::fromStdString(image));
  ASSERT_FALSE(drawn.isNull());
  // The client area with a caption bar above it and a one-pixel edge.
  EXPECT_EQ(drawn.width(), client.width() + 2);
  EXPECT_GT(drawn.height(), client.height() + 10);
}

TEST(ScreenshotScriptTest, AStepThatCannotBeReadIsReported) {
  QtRenderer renderer;
  std::string error;
  EXPECT_FALSE(InstallScreenshotScript(renderer, "x.png", "click:12;press:3", &error));
  // The first step is readable, so the message has to name the second one alone.
  EXPECT_EQ(error, "cannot read the step \"press:3\"");
  EXPECT_FALSE(InstallScreenshotScript(renderer, "x.png", "click:abc", &error));
  EXPECT_EQ(error, "cannot read the step \"click:abc\"");
}

}  // namespace
