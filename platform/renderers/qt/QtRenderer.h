#pragma once

#include <QEventLoop>
#include <QRect>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/renderers/qt/DesktopServices.h"
#include "platform/renderers/qt/DialogFont.h"
#include "platform/renderers/qt/QtEventWait.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/RunProgressText.h"

class QApplication;
class QMenu;
class QPoint;
class QRect;
class QSize;
class QWidget;
class TFrameWindow;
struct QtControlView;
struct QtWindowView;

/// The front end with real windows: one Qt widget per control at its template position, user
/// input turned into the layer's messages through the functions of the input unit.
///
/// Changes of the layer's state are collected and shown in one pass before Qt next processes its
/// events, so that a run that changes lists and texts thousands of times a second pays only for
/// the passes: at most about 30 a second while the loop is busy, and always one before it waits.
class QtRenderer : public Renderer {
 public:
  /// Draws with the running QApplication.
  QtRenderer();
  /// Draws with application and keeps it alive as long as the renderer.
  explicit QtRenderer(std::unique_ptr<QApplication> application);
  ~QtRenderer() override;
  QtRenderer(const QtRenderer&) = delete;
  QtRenderer& operator=(const QtRenderer&) = delete;

  DialogMetrics Metrics(const DialogTemplate& dialogTemplate) override;
  Rect DesktopRect() override;
  void WindowCreated(TWindow& window) override;
  void WindowShown(TWindow& window) override;
  void WindowDestroyed(TWindow& window) override;
  void WindowChanged(TWindow& window) override;
  void ControlChanged(TDialog& dialog, const Control& control) override;
  void ListInserted(TDialog& dialog, const Control& control, size_t index) override;
  void ListErased(TDialog& dialog, const Control& control, size_t index) override;
  void ListCleared(TDialog& dialog, const Control& control) override;
  void Repaint(TWindow& window) override;
  void ModalBegins(TDialog& dialog) override;
  void ModalEnds(TDialog& dialog) override;
  void DeliverInput(TApplication& application, bool wait) override;
  void AwaitInput(TApplication& application, int timeoutMs) override;
  void ShowMessageBox(TWindow* owner, const char* text, const char* title) override;
  bool AskYesNo(TWindow* owner, const char* text, const char* title) override;
  /// Called with each question instead of showing it, answering it, when set (tests).
  std::function<bool(const std::string& text)> onQuestion;
  void NotifyIfInactive(TWindow* owner, const char* summary, const char* body) override;

  /// Shows every change of the layer's state that the widgets do not show yet.
  void Synchronize();
  /// The widget of a window: a frame's or a dialog's own window, or the client area widget of a
  /// frame's dialog. nullptr when the window has none.
  QWidget* WindowWidget(const TWindow& window) const;
  /// The widget of a control of a dialog, or nullptr.
  QWidget* ControlWidget(const TDialog& dialog, int id) const;
  /// The font and dialog units a template is drawn with.
  const DialogFont& FontOf(const DialogTemplate& dialogTemplate);
  /// The innermost modal dialog now running, or nullptr.
  TDialog* ActiveModal() const { return modals_.empty() ? nullptr : modals_.back(); }
  /// How many times Qt has been let process its events (each one paints what changed).
  long EventPasses() const { return eventPasses_; }

  /// Answers message boxes at once (writing them to standard error) instead of showing them:
  /// for scripted runs without a user.
  void SetAnswerMessageBoxes(bool answer) { answerMessageBoxes_ = answer; }
  /// The message boxes shown so far, as (title, text).
  const std::vector<std::pair<std::string, std::string>>& MessageBoxes() const {
    return messageBoxes_;
  }

  /// Called when the loop is about to wait for input, before it blocks; when the call queued a
  /// message or closed the main window, the loop does not block. Scripted input goes here.
  std::function<void(TApplication&)> onWait;

  /// Whether the program runs as root: then the menu of a result entry offers no folder to open
  /// (a file manager started by root would run as root). Set from the effective user at start.
  void SetRunningAsRoot(bool root) { runningAsRoot_ = root; }
  /// Called with the context menu of a list entry instead of showing it, when set (tests).
  std::function<void(QMenu& menu)> onEntryMenu;
  /// Shows the folder of a path in the desktop's file manager.
  std::function<bool(const QString& path)> showInFileManager = ShowInFileManager;
  /// Sends a desktop notification.
  std::function<bool(const QString& summary, const QString& body)> sendNotification =
      SendDesktopNotification;

  /// Replaces the screen's available area (tests: a small screen at a large scale).
  std::function<QRect()> availableScreen;
  /// The area windows may take: the primary screen's less its panels.
  QRect AvailableScreen() const;

  /// Replaces the test of whether the display's connection has failed (tests).
  void SetDisplayBrokenTest(std::function<bool()> broken) { displayBroken_ = std::move(broken); }
  /// Whether the display was lost: nothing is shown any more.
  bool DisplayLost() const { return displayLost_; }

  /// Least time between two passes of Qt's events while the loop is busy.
  static constexpr std::chrono::milliseconds kPassInterval{33};
  /// A list view lays all its rows out again when rows are added, which takes a while with a
  /// million rows; while the loop is busy, new rows are shown only after this many times the
  /// duration of their last showing has passed, so that they cost at most about 5%.
  static constexpr int kRowsPause = 19;

 private:
  using ControlView = QtControlView;
  using WindowView = QtWindowView;

  WindowView* Find(const TWindow& window) const;
  void CreateFrameWidget(WindowView& view);
  void CreateDialogWidget(WindowView& view);
  void InstallDialogKeys(WindowView& view, WindowView* owner);
  void PlaceDialog(WindowView& view, WindowView* owner, QSize size);
  void ApplyWindow(WindowView& view);

  // Copying result entries and their menu (QtRendererEntries.cpp).
  void CopySelectedEntry(const TDialog& dialog, size_t index);
  void ShowEntryMenu(WindowView& view, size_t index, int row, const QPoint& globalPosition);

  // The widgets of the controls, one creator per kind (QtRendererControls.cpp).
  void BuildControls(WindowView& view);
  QWidget* NewControlWidget(WindowView& view, size_t index);
  QWidget* NewPushButton(WindowView& view, size_t index);
  QWidget* NewMarkButton(WindowView& view, size_t index);
  QWidget* NewOwnerDrawButton(WindowView& view, size_t index);
  QWidget* NewStaticText(WindowView& view, size_t index);
  QWidget* NewIcon(WindowView& view);
  QWidget* NewListBox(WindowView& view, size_t index);
  QWidget* NewDropDownList(WindowView& view, size_t index);

  /// Shows the control's state; answers false when new rows of a list wait for a later pass.
  bool ApplyControl(WindowView& view, size_t index, bool everything);
  void ApplyButton(const Control& control, ControlView& shown);
  void ApplyIcon(const Control& control, ControlView& shown, const QRect& rect);
  bool ApplyListBox(const Control& control, ControlView& shown, bool everything);
  void ApplyDropDownList(const Control& control, ControlView& shown, QRect& rect);
  /// Gives the layer's focused control Qt's focus.
  void ApplyFocus(WindowView& view);
  void ApplyPlacementAndFocus(const TDialog& dialog, const Control& control, QWidget* widget,
                              const QRect& rect);
  void Show(bool everything);
  void MarkDirty(WindowView& view, size_t index);
  void ListSelectionChosen(TDialog& dialog, size_t index, int row);
  void EventPass(QEventLoop::ProcessEventsFlags flags);
  /// Whether the display has gone; the first time, the program is sent SIGHUP, so that it stops
  /// as on a hang-up, and Qt is asked nothing more.
  bool DisplayGone();
  void DropView(const TWindow& window);
  /// The widget that owns a message box for owner: its window, else the innermost modal
  /// dialog's, else the main window's.
  QWidget* MessageBoxParent(TWindow* owner) const;
  /// The progress of a running check that follows the main window's caption, or "".
  std::string ProgressOfRun(const TFrameWindow& frame);
  /// Notes whether long work runs (the loop pumps) and has the caption shown again when that
  /// changed or its progress is due.
  void ShowProgressSoon(bool busy);
  DialogMetrics FrameMargins() const;

  std::unique_ptr<QApplication> application_;
  std::unordered_map<const TWindow*, std::unique_ptr<WindowView>> views_;
  std::unordered_map<const DialogTemplate*, DialogFont> fonts_;
  std::vector<TDialog*> modals_;
  std::vector<std::pair<std::string, std::string>> messageBoxes_;
  std::chrono::steady_clock::time_point lastPass_{};
  long eventPasses_ = 0;
  QtEventWait wait_;  // the loop's waits for input, wake-ups and turns
  bool anyDirty_ = false;
  int applying_ = 0;  // above 0 while the renderer itself changes widgets
  bool answerMessageBoxes_ = false;
  bool runningAsRoot_;
  std::function<bool()> displayBroken_;
  bool displayLost_ = false;
  bool busy_ = false;  // long work pumps the loop: the caption shows the run's progress
  ProgressRate progressRate_;
  std::chrono::steady_clock::time_point lastProgressTitle_{};
  static constexpr std::chrono::milliseconds kProgressInterval{250};
};
