#include "platform/renderers/headless/HeadlessRenderer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/renderers/headless/StatusLine.h"

#include "platform/system/JournalStream.h"
#include "platform/system/RunProgress.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace {
// How often the progress is redrawn while the caption stays, and over how long a time the
// current rate is measured.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}
}  // namespace

HeadlessRenderer::HeadlessRenderer() = default;

HeadlessRenderer::~HeadlessRenderer() { ClearStatusLine(); }

DialogMetrics HeadlessRenderer::Metrics(const DialogTemplate&) { return DialogMetrics{}; }

void HeadlessRenderer::SetStatusLine(bool enabled) {
  statusLine_ = enabled && isatty(STDERR_FILENO) == 1;
}

void HeadlessRenderer::WindowChanged(TWindow& window) {
  if (!statusLine_ || dynamic_cast<TFrameWindow*>(&window) == nullptr) return;
  caption_ = window.Caption();
  DrawStatusLine();
}

void HeadlessRenderer::DrawStatusLine() {
  // The files and bytes so far, and the rate over the last few seconds.
  const auto now = std::chrono::steady_clock::now();
  const RunProgressCounts progress = CurrentRunProgress();
  const double rate = rate_.Sample(now, progress.bytes);
  // Rewrite one line in place, cut to the terminal's width so that it never wraps.
  const std::string line = FitStatusLine(
      caption_, progress.started ? ProgressText(progress.files, progress.bytes, rate) : "",
      TerminalColumns());
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  statusLineShown_ = true;
  lastDraw_ = now;
}

void HeadlessRenderer::ClearStatusLine() {
  if (!statusLineShown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  statusLineShown_ = false;
}

void HeadlessRenderer::WindowDestroyed(TWindow& window) {
  auto* frame = dynamic_cast<TFrameWindow*>(&window);
  if (frame == nullptr || summaryIds_.empty()) return;
  TApplication* application = TApplication::Current();
  if (application == nullptr || application->GetMainWindow() != frame) return;
  // The final status goes to standard output only; the status line is gone before it.
  ClearStatusLine();
  statusLine_ = false;
  std::printf("%s\n", frame->Caption().c_str());
  if (TDialog* client = frame->Client()) {
    // A run that never began has no statistics; nothing but its final status is written.
    for (int id : summaryIds_) {
      if (!client->ItemText(id).empty()) std::printf("%s\n", client->ItemText(id).c_str());
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) summaryError_ = errno != 0 ? errno : EIO;
}

void HeadlessRenderer::ModalBegins(TDialog& dialog) { modals_.push_back(&dialog); }

void HeadlessRenderer::ModalEnds(TDialog& dialog) {
  modals_.erase(std::remove(modals_.begin(), modals_.end(), &dialog), modals_.end());
}

void HeadlessRenderer::DeliverInput(TApplication& application, bool wait) {
  if (!wait) {
    if (statusLine_ && !caption_.empty() &&
        std::chrono::steady_clock::now() - lastDraw_ >= kRedrawInterval) {
      DrawStatusLine();
    }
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
  // The message takes the status line's row; the status line comes back at its next change.
  ClearStatusLine();
  messageBoxes_.push_back(MessageBoxRecord{text, title});
  if (echoMessageBoxes_) {
    std::fprintf(stderr, "%s%s: %s\n", StandardErrorPrefix(kJournalError), title, text);
    std::fflush(stderr);
  }
  if (onMessageBox) onMessageBox(messageBoxes_.back());
}

void HeadlessRenderer::NotifyIfInactive(TWindow*, const char* summary, const char* body) {
  notifications_.emplace_back(summary ? summary : "", body ? body : "");
}

bool HeadlessRenderer::AskYesNo(TWindow* owner, const char* text, const char* title) {
  ShowMessageBox(owner, text, title);
  return questionAnswer;
}
