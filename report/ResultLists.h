#pragma once

#include "core/MainDialogState.h"
#include "resources/ControlIds.h"

/// List control of each `ResultCategory`.
inline constexpr int ResultListIds[kResultCategoryCount] = {kIdNewList, kIdDeletedList, kIdChangedList,
                                                            kIdBadList, kIdErrorsList};
/// Label of each result list.
inline constexpr int ResultLabelIds[kResultCategoryCount] = {kIdNewLabel, kIdDeletedLabel, kIdChangedLabel,
                                                             kIdBadLabel, kIdErrorsLabel};
/// Invisible click button over each label.
inline constexpr int ResultLabelButtonIds[kResultCategoryCount] = {
    kIdNewLabelButton, kIdDeletedLabelButton, kIdChangedLabelButton, kIdBadLabelButton, kIdErrorsLabelButton};
/// The most entries a result list holds; an entry beyond it is refused as by a full list.
inline constexpr int kResultListCapacity = 100000;
/// Names of the four file lists in failure messages, each in a fixed slot of 8 characters.
inline constexpr char ResultListNames[4][8] = {"New", "Deleted", "Changed", "Bad"};

/// Adds one line to a result list. A list that refuses an entry is switched off; a file list's
/// refusal is reported in the Errors list, the Errors list's own refusal in a message box, after
/// which the run stops. realPath, when given, is the file system name of what the entry is about,
/// kept with the entry in the list (what the window's "Copy Path" gives).
void AddResultEntry(MainDialogState& dialog, int category, const char* text, const char* realPath = nullptr);

/// Records each result list's own rectangle, before any list is shown or moved.
void CaptureListPlacements(MainDialogState& dialog);

/// Click on a label: enlarges its list over the whole area, or restores all five when that list
/// is already enlarged.
void ToggleEnlargedList(MainDialogState& dialog, int category);

/// Puts every result list back at its own rectangle and shows it with its label enabled.
void RestoreLists(MainDialogState& dialog);
