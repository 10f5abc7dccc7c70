/*
 * Runs a test dialog inside a frame under the Qt renderer and feeds it test steps from the
 * renderer's wait hook. Drive builds the windows, runs the steps in order and destroys the frame
 * once they are used up; meanwhile the dialog appends each command to the log that the test reads
 * afterwards.
 */
#include "tests/platform/renderers/qt/QtTestSupport.h"

void InstallQtTestTemplates() {
  static const DialogTemplate* const templates[] = {&kQtTestTemplate};
  InstallDialogTemplates(templates);
}

RecordingDialog::RecordingDialog(TWindow* parent, Commands* log, bool passToBase,
                                 const char* templateName)
    : TDialog(parent, templateName), log_(log), passToBase_(passToBase) {}

bool RecordingDialog::DispatchCommand(int id, int notification) {
  // Logged before the callback and the base class run, so a command that closes the dialog is
  // still recorded.
  log_->emplace_back(id, notification);
  if (onCommand) onCommand(id, notification);
  if (passToBase_) return TDialog::DispatchCommand(id, notification);
  return true;
}

namespace {
class BuildingApplication : public TApplication {
 public:
  std::function<void(TApplication&)> build;
  void InitMainWindow() override { build(*this); }
};
}  // namespace

QtWindowRun::QtWindowRun() {
  InstallQtTestTemplates();
  SetRenderer(&renderer);
}

QtWindowRun::~QtWindowRun() { SetRenderer(nullptr); }

void QtWindowRun::Drive(std::vector<std::function<void()>> steps) {
  BuildingApplication application;
  application.build = [this](TApplication& running) {
    dialog = new RecordingDialog(nullptr, &commands, false, templateName);
    frame = new TFrameWindow(nullptr, "Layer test", dialog, true);
    frame->Attr.Style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    running.SetMainWindow(frame);
  };
  size_t next = 0;
  renderer.onWait = [this, &steps, &next](TApplication& running) {
    while (next < steps.size()) {
      const std::function<void()>& step = steps[next++];
      if (!step) return;  // The loop waits for real input now.
      step();
      // Queued messages are handled before the next step runs, and a step that closed the frame
      // must not be followed by another step or by the Destroy below.
      if (running.PendingMessages() > 0 || !frame->IsWindow()) return;
    }
    frame->Destroy();
  };
  application.Run();
  // The callback refers to next and steps, which end with this call, so it must not stay
  // installed.
  renderer.onWait = nullptr;
  dialog = nullptr;
  frame = nullptr;
}

QWidget* QtWindowRun::Widget(int id) const { return renderer.ControlWidget(*dialog, id); }
QWidget* QtWindowRun::FrameWidget() const { return renderer.WindowWidget(*frame); }
QWidget* QtWindowRun::DialogWidget() const { return renderer.WindowWidget(*dialog); }
