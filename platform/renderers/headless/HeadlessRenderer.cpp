#include "platform/renderers/headless/HeadlessRenderer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

HeadlessRenderer::HeadlessRenderer() = default;

HeadlessRenderer::~HeadlessRenderer() {
  if (statusLineShown_) std::fputc('\n', stderr);
}

DialogMetrics HeadlessRenderer::Metrics(const DialogTemplate&) { return DialogMetrics{}; }

void HeadlessRenderer::SetStatusLine(bool enabled) {
  statusLine_ = enabled && isatty(STDERR_FILENO) == 1;
}

void HeadlessRenderer::WindowChanged(TWindow& window) {
  if (!statusLine_ || dynamic_cast<TFrameWindow*>(&window) == nullptr) return;
  // Rewrite one line in place; control characters of a path would upset the terminal.
  std::string line = window.Caption();
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  statusLineShown_ = true;
}

void HeadlessRenderer::WindowDestroyed(TWindow& window) {
  auto* frame = dynamic_cast<TFrameWindow*>(&window);
  if (frame == nullptr || summaryIds_.empty()) return;
  TApplication* application = TApplication::Current();
  if (application == nullptr || application->GetMainWindow() != frame) return;
  if (statusLineShown_) {
    std::fputc('\n', stderr);
    statusLineShown_ = false;
  }
  std::printf("%s\n", frame->Caption().c_str());
  if (TDialog* client = frame->Client()) {
    for (int id : summaryIds_) std::printf("%s\n", client->ItemText(id).c_str());
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) summaryError_ = errno != 0 ? errno : EIO;
}

void HeadlessRenderer::ModalBegins(TDialog& dialog) { modals_.push_back(&dialog); }

void HeadlessRenderer::ModalEnds(TDialog& dialog) {
  modals_.erase(std::remove(modals_.begin(), modals_.end(), &dialog), modals_.end());
}

void HeadlessRenderer::DeliverInput(TApplication& application, bool wait) {
  if (!wait) {
    if (onPump && application.PumpDepth() > 0) onPump(application);
    return;
  }
  if (onWait) {
    onWait(application);
    return;
  }
  if (TFrameWindow* main = application.GetMainWindow()) {
    if (main->IsWindow()) main->Destroy();
  }
}

void HeadlessRenderer::ShowMessageBox(TWindow*, const char* text, const char* title) {
  if (statusLineShown_) {
    std::fputc('\n', stderr);
    statusLineShown_ = false;
  }
  messageBoxes_.push_back(MessageBoxRecord{text, title});
  if (echoMessageBoxes_) {
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
  }
  if (onMessageBox) onMessageBox(messageBoxes_.back());
}

void HeadlessRenderer::NotifyIfInactive(TWindow*, const char* summary, const char* body) {
  notifications_.emplace_back(summary ? summary : "", body ? body : "");
}
