#include "platform/ui/Renderer.h"

#include <cstdio>

#include "platform/ui/Application.h"

namespace {
// Used when no front end was set: shows nothing and answers every message box at once.
class SilentRenderer : public Renderer {
 public:
  DialogMetrics Metrics(const DialogTemplate&) override { return DialogMetrics{}; }
  Rect DesktopRect() override { return Rect{0, 0, 1280, 1024}; }
  void DeliverInput(TApplication&, bool) override {}
  void ShowMessageBox(TWindow*, const char* text, const char* title) override {
    std::fprintf(stderr, "%s: %s\n", title, text);
  }
};

Renderer* current = nullptr;
}  // namespace

void Renderer::AwaitInput(TApplication& application, int timeoutMs) {
  application.WaitForWakeup(timeoutMs);
}

void SetRenderer(Renderer* renderer) { current = renderer; }

Renderer& CurrentRenderer() {
  static SilentRenderer fallback;
  return current != nullptr ? *current : fallback;
}
