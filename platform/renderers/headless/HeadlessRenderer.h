#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Renderer.h"
#include "platform/ui/RunProgressText.h"

/// A message box as the headless front end answered it.
struct MessageBoxRecord {
  std::string text;
  std::string title;
};

/// The front end without a display: nothing is drawn, message boxes are written to standard
/// error and answered OK. Tests script input through its hooks; an unattended run uses it as is.
class HeadlessRenderer : public Renderer {
 public:
  HeadlessRenderer();
  ~HeadlessRenderer() override;

  DialogMetrics Metrics(const DialogTemplate& dialogTemplate) override;
  Rect DesktopRect() override { return desktop_; }
  void WindowChanged(TWindow& window) override;
  void WindowDestroyed(TWindow& window) override;
  void ModalBegins(TDialog& dialog) override;
  void ModalEnds(TDialog& dialog) override;
  void DeliverInput(TApplication& application, bool wait) override;
  void ShowMessageBox(TWindow* owner, const char* text, const char* title) override;
  bool MessageBoxesWait() const override { return false; }
  /// Records the question with the message boxes and answers it with questionAnswer.
  bool AskYesNo(TWindow* owner, const char* text, const char* title) override;
  /// The answer to every question (Yes unless a test says otherwise).
  bool questionAnswer = true;

  void SetDesktopRect(const Rect& desktop) { desktop_ = desktop; }
  /// Whether message boxes are also written to standard error (on by default).
  void SetEchoMessageBoxes(bool echo) { echoMessageBoxes_ = echo; }
  /// Shows the main window's caption as a status line on standard error when it is a terminal,
  /// with the files and bytes checked so far and the current rate, rewritten in place, cut to
  /// the terminal's width and cleared before the final status goes to standard output.
  void SetStatusLine(bool enabled);
  /// Controls of the main dialog whose texts are written to standard output, after the final
  /// caption, when the main window goes away.
  void SetSummaryControls(std::vector<int> ids) { summaryIds_ = std::move(ids); }
  /// The error (errno) with which writing those texts to standard output failed; 0 when they
  /// were written or nothing was written yet.
  int SummaryError() const { return summaryError_; }

  /// Called whenever the loop would wait for input; a test delivers its next input here. Without
  /// it no input can ever arrive, so the main window is asked to close.
  std::function<void(TApplication&)> onWait;
  /// Called at each pump inside long work (PumpWaitingMessages), not at turns of the loop.
  std::function<void(TApplication&)> onPump;
  /// Called after each message box has been recorded.
  std::function<void(const MessageBoxRecord&)> onMessageBox;

  const std::vector<MessageBoxRecord>& MessageBoxes() const { return messageBoxes_; }
  /// Without a desktop a notification is shown nowhere; it is recorded for tests, as
  /// (summary, body).
  void NotifyIfInactive(TWindow* owner, const char* summary, const char* body) override;
  const std::vector<std::pair<std::string, std::string>>& Notifications() const {
    return notifications_;
  }
  /// The innermost modal dialog now running, or nullptr.
  TDialog* ActiveModal() const { return modals_.empty() ? nullptr : modals_.back(); }

 private:
  void DrawStatusLine();
  void ClearStatusLine();

  Rect desktop_{0, 0, 1280, 1024};
  bool echoMessageBoxes_ = true;
  bool statusLine_ = false;
  bool statusLineShown_ = false;
  std::string caption_;
  std::chrono::steady_clock::time_point lastDraw_{};
  ProgressRate rate_;
  std::vector<int> summaryIds_;
  int summaryError_ = 0;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::vector<std::pair<std::string, std::string>> notifications_;
  std::vector<TDialog*> modals_;
};
