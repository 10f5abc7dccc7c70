/*
 * Describes one test dialog as constant tables: the control ids, an array of controls that uses
 * them, and a dialog template that refers to the array. InstallTestTemplates passes that template
 * on to InstallDialogTemplates. The tables are inline, so all test files that include them share
 * one copy.
 */
#pragma once

#include "platform/ui/DialogTemplate.h"

// A small dialog with one control of each kind, for tests of the window layer itself.

inline constexpr int kTestButton = 10;
inline constexpr int kTestCheck = 11;
inline constexpr int kTestAutoCheck = 12;
inline constexpr int kTestGroupLabel = 13;
inline constexpr int kTestRadioA = 14;
inline constexpr int kTestRadioB = 15;
inline constexpr int kTestRadioOther = 16;
inline constexpr int kTestSortedList = 17;
inline constexpr int kTestPlainList = 18;
inline constexpr int kTestCombo = 19;
inline constexpr int kTestStatic = 20;
inline constexpr int kTestOwnerDrawn = 21;
inline constexpr int kTestHiddenButton = 22;

// Order matters where groups run from one kStyleGroup control to the next: A and B then belong to
// the group begun by the label, while Other begins its own. Go and Mark alone are tab stops, and
// the last button has no style at all, so it starts out hidden.
inline const ControlTemplate kTestControls[] = {
    {kTestButton, ControlKind::PushButton, "&Go", 0, 0, 40, 12, kStyleVisible | kStyleTabStop},
    {kTestCheck, ControlKind::CheckBox, "&Mark", 0, 14, 40, 10, kStyleVisible | kStyleTabStop},
    {kTestAutoCheck, ControlKind::AutoCheckBox, "Auto", 0, 26, 40, 10, kStyleVisible},
    {kTestGroupLabel, ControlKind::StaticText, "Group", 0, 38, 40, 8, kStyleVisible | kStyleGroup},
    {kTestRadioA, ControlKind::AutoRadioButton, "A", 0, 48, 40, 10, kStyleVisible},
    {kTestRadioB, ControlKind::AutoRadioButton, "B", 0, 60, 40, 10, kStyleVisible},
    {kTestRadioOther, ControlKind::AutoRadioButton, "Other", 0, 72, 40, 10,
     kStyleVisible | kStyleGroup},
    {kTestSortedList, ControlKind::ListBox, "", 50, 0, 60, 60,
     kStyleVisible | kStyleSorted | kStyleNotify},
    {kTestPlainList, ControlKind::ListBox, "", 50, 62, 60, 60, kStyleVisible},
    {kTestCombo, ControlKind::DropDownList, "", 120, 0, 60, 60, kStyleVisible | kStyleSorted},
    {kTestStatic, ControlKind::StaticText, "Text", 120, 62, 60, 8, kStyleVisible},
    {kTestOwnerDrawn, ControlKind::OwnerDrawButton, "&x", 120, 72, 10, 10, kStyleVisible},
    {kTestHiddenButton, ControlKind::PushButton, "&Hidden", 120, 84, 40, 12, 0},
};

inline const DialogTemplate kTestDialogTemplate = {
    "LayerTest", "Layer test", 0, 0, 200, 120, kDialogCaption | kDialogSystemMenu, "Sans", 8,
    kTestControls};

inline void InstallTestTemplates() {
  // Static, so the array outlives this call if the receiver keeps a reference to it.
  static const DialogTemplate* const templates[] = {&kTestDialogTemplate};
  InstallDialogTemplates(templates);
}
