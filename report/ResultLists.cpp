/*
 * Feeds the five result list boxes and switches between showing all five at their own places and
 * one of them over the whole area. AddResultEntry turns a refused entry into an Errors entry by
 * calling itself, and a refusal by the Errors list into a stop request. The functions share state
 * in MainDialogState: listEnabled, enlargedList and the recorded rectangles. CaptureListPlacements
 * has to run before the first ToggleEnlargedList or RestoreLists, because both place lists by the
 * tops and bottoms it records.
 */
#include "report/ResultLists.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/ProgramTexts.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowConstants.h"
#include "resources/ControlIds.h"

void AddResultEntry(MainDialogState& dialog, int category, const char* text, const char* realPath) {
  if (category < 0 || category >= kResultCategoryCount) return;
  // Recorded before the check of listEnabled, so the findings still receive entries that a
  // switched-off list no longer shows.
  if (dialog.findings != nullptr) dialog.findings->Add(category, text, realPath);
  if (dialog.listEnabled[category] == 0) return;
  TDialog& window = *dialog.window;
  // With 100000 entries present the list box is not asked at all; the made-up LB_ERRSPACE takes
  // the same path as a real refusal.
  const int result = window.GetCount(ResultListIds[category]) >= kResultListCapacity
                         ? LB_ERRSPACE
                         : window.AddString(ResultListIds[category], text);
  if (result >= 0) {
    if (realPath != nullptr) window.SetItemFilePath(ResultListIds[category], result, realPath);
    window.SetSelIndex(ResultListIds[category], result);
  } else {
    // Switched off before the refusal is reported, so later entries leave at the check above and
    // the message appears once. The nested call below goes no deeper, since a refusal there takes
    // the message box branch.
    dialog.listEnabled[category] = 0;
    // ResultListNames has four slots and none for Errors, so this test also keeps the index in
    // range.
    if (category != ResultErrors) {
      const char* name = ResultListNames[category];
      char message[96];
      if (result == LB_ERRSPACE) {
        std::snprintf(message, sizeof message, "%s file list is full, some %s files not shown",
                      name, name);
      } else {
        std::snprintf(message, sizeof message, "Error writing to %s file list", name);
      }
      AddResultEntry(dialog, ResultErrors, message);
    } else {
      ShowMessageBox(&window,
                     result == LB_ERRSPACE
                         ? "Error list full - too many errors - program aborted."
                         : "Error writing to error list - program aborted.",
                     kErrorTitle);
      dialog.StopRequested = 1;
      window.ShowItem(kIdAbort, false);
    }
  }
  window.UpdateWindow();
}

void CaptureListPlacements(MainDialogState& dialog) {
  TDialog& window = *dialog.window;
  dialog.enlargedList = 0;
  for (int k = 0; k < kResultCategoryCount; ++k) {
    Rect placement = window.GetPlacement(ResultListIds[k]);
    dialog.listTop[k] = placement.top;
    dialog.listBottom[k] = placement.bottom;
  }
  dialog.areaTop = dialog.listTop[ResultNew];
  dialog.areaBottom = dialog.listBottom[ResultErrors];
}

void ToggleEnlargedList(MainDialogState& dialog, int category) {
  if (category < 0 || category >= kResultCategoryCount) return;
  // enlargedList holds the category plus one, so that 0 can mean no list: category 2 is stored as
  // 3.
  if (dialog.enlargedList == category + 1) {
    RestoreLists(dialog);
    return;
  }
  TDialog& window = *dialog.window;
  dialog.enlargedList = category + 1;
  // Just top and bottom are replaced; left and right stay as the control has them. A list that was
  // enlarged before keeps its tall rectangle while hidden, until RestoreLists gives it its own
  // back.
  Rect placement = window.GetPlacement(ResultListIds[category]);
  placement.top = dialog.areaTop;
  placement.bottom = dialog.areaBottom;
  window.SetPlacement(ResultListIds[category], placement);
  window.ShowItem(ResultListIds[category], true);
  window.EnableItem(ResultLabelIds[category], true);
  for (int k = 0; k < kResultCategoryCount; ++k) {
    if (k == category) continue;
    window.ShowItem(ResultListIds[k], false);
    window.EnableItem(ResultLabelIds[k], false);
  }
}

void RestoreLists(MainDialogState& dialog) {
  TDialog& window = *dialog.window;
  dialog.enlargedList = 0;
  for (int k = 0; k < kResultCategoryCount; ++k) {
    Rect placement = window.GetPlacement(ResultListIds[k]);
    placement.top = dialog.listTop[k];
    placement.bottom = dialog.listBottom[k];
    window.SetPlacement(ResultListIds[k], placement);
    window.ShowItem(ResultListIds[k], true);
    window.EnableItem(ResultLabelIds[k], true);
  }
}
