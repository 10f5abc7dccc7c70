#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/renderers/qt/QtRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowConstants.h"

class QWidget;

// A dialog with one control of each kind, and a frame around it run by the Qt front end.

inline constexpr int kQtButton = 10;
inline constexpr int kQtCheck = 11;
inline constexpr int kQtAutoCheck = 12;
inline constexpr int kQtGroupLabel = 13;
inline constexpr int kQtRadioOne = 14;
inline constexpr int kQtRadioTwo = 15;
inline constexpr int kQtSortedList = 16;
inline constexpr int kQtPlainList = 17;
inline constexpr int kQtCombo = 18;
inline constexpr int kQtOwnerDrawn = 19;
inline constexpr int kQtUnderLabel = 20;
inline constexpr int kQtHiddenButton = 21;
inline constexpr int kQtIcon = 22;
inline constexpr int kQtSecondButton = 23;

inline const char* const kQtTestTemplateName = "QtLayerTest";

inline const ControlTemplate kQtTestControls[] = {
    {kQtButton, ControlKind::PushButton, "&Go", 4, 4, 40, 12, kStyleVisible | kStyleTabStop},
    {kQtCheck, ControlKind::CheckBox, "&Mark", 4, 20, 50, 10, kStyleVisible | kStyleTabStop},
    {kQtAutoCheck, ControlKind::AutoCheckBox, "Auto", 4, 32, 50, 10, kStyleVisible},
    {kQtGroupLabel, ControlKind::StaticText, "Group", 4, 44, 40, 8, kStyleVisible | kStyleGroup},
    {kQtRadioOne, ControlKind::AutoRadioButton, "&One", 4, 54, 40, 10, kStyleVisible},
    {kQtRadioTwo, ControlKind::AutoRadioButton, "Two", 4, 66, 40, 10, kStyleVisible},
    {kQtSortedList, ControlKind::ListBox, "", 60, 4, 60, 60,
     kStyleVisible | kStyleTabStop | kStyleSorted | kStyleNotify | kStyleBorder |
         kStyleVerticalScroll | kStyleGroup},
    {kQtPlainList, ControlKind::ListBox, "", 60, 66, 60, 40,
     kStyleVisible | kStyleBorder | kStyleVerticalScroll},
    {kQtCombo, ControlKind::DropDownList, "", 130, 4, 60, 60,
     kStyleVisible | kStyleTabStop | kStyleSorted},
    {kQtOwnerDrawn, ControlKind::OwnerDrawButton, "&x", 130, 30, 40, 20, kStyleVisible},
    {kQtUnderLabel, ControlKind::StaticText, "Label under", 130, 30, 40, 20, kStyleVisible},
    {kQtHiddenButton, ControlKind::PushButton, "&Hidden", 130, 60, 40, 12, kStyleTabStop},
    {kQtIcon, ControlKind::Icon, "Korvelin", 176, 30, 21, 20, kStyleVisible},
    {kQtSecondButton, ControlKind::PushButton, "&Second", 130, 90, 40, 12,
     kStyleVisible | kStyleTabStop},
};

inline const DialogTemplate kQtTestTemplate = {
    kQtTestTemplateName, "Qt layer test", 4, 4, 200, 110,
    kDialogCaption | kDialogSystemMenu | kDialogModalFrame, "MS Sans Serif", 8, kQtTestControls};

/// Installs the test template.
void InstallQtTestTemplates();

using Command = std::pair<int, int>;
using Commands = std::vector<Command>;

/// A dialog on the test template that records every command it is sent and answers none, unless
/// it is made to pass them to the base dialog (which closes on OK and cancel).
class RecordingDialog : public TDialog {
 public:
  RecordingDialog(TWindow* parent, Commands* log, bool passToBase = false,
                  const char* templateName = kQtTestTemplateName);
  bool DispatchCommand(int id, int notification) override;

  /// Runs after each recorded command.
  std::function<void(int id, int notification)> onCommand;

 private:
  Commands* log_;
  bool passToBase_;
};

/// Runs the test dialog as the client of a fixed-size frame under the Qt front end. Each step
/// runs when the loop is about to wait for input; steps run one after the other until one of
/// them has queued a message; an empty step lets the loop wait for input from elsewhere (a
/// timer). When no step is left the frame is destroyed, which ends the run.
class QtWindowRun {
 public:
  QtWindowRun();
  ~QtWindowRun();

  void Drive(std::vector<std::function<void()>> steps);

  QWidget* Widget(int id) const;
  QWidget* FrameWidget() const;
  QWidget* DialogWidget() const;

  QtRenderer renderer;
  Commands commands;
  /// The template of the dialog that Drive runs: the test template unless a test installs another.
  const char* templateName = kQtTestTemplateName;
  RecordingDialog* dialog = nullptr;  ///< valid while Run runs
  TFrameWindow* frame = nullptr;      ///< valid while Run runs
};
