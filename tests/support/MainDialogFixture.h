#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/MainDialogState.h"
#include "platform/renderers/headless/HeadlessRenderer.h"
#include "platform/ui/Dialog.h"

/// The main dialog's controls and shared fields without the rest of the program: for tests of
/// one layer's handlers. The dialog is created from the real template and shown in neither view;
/// message boxes are recorded by a headless front end, and the view operations are recorded.
class MainDialogFixture : public MainDialogState, public MainDialogView {
 public:
  MainDialogFixture();
  ~MainDialogFixture() override;

  void SetStatusText(const char* text) override {
    statusTexts.emplace_back(text);
    if (onStatusText) onStatusText(statusTexts.back());
  }
  void ShowResultView() override { viewCalls.emplace_back("ShowResultView"); }
  void HideRunControls() override { viewCalls.emplace_back("HideRunControls"); }
  void ShowCloseButton() override { viewCalls.emplace_back("ShowCloseButton"); }
  void CloseMainDialog() override { viewCalls.emplace_back("CloseMainDialog"); }

  TDialog& Dialog() { return dialog_; }
  /// The entries of a list control, in order.
  std::vector<std::string> Entries(int id) const;
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return renderer.MessageBoxes(); }

  HeadlessRenderer renderer;
  ProcessValues processValues;
  std::vector<std::string> statusTexts;
  /// Called with every status text as it is set (a path's text comes after its listing and
  /// before its files are read).
  std::function<void(const std::string&)> onStatusText;
  std::vector<std::string> viewCalls;

 private:
  TDialog dialog_;
};
