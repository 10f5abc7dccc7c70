#include "resources/MainDialogTemplate.h"

#include <array>
#include <iterator>
#include <utility>

#include "resources/ControlIds.h"

namespace {
using K = ControlKind;
constexpr unsigned V = kStyleVisible;
constexpr unsigned T = kStyleTabStop;
constexpr unsigned G = kStyleGroup;
constexpr unsigned kSelectionList =
    kStyleSorted | kStyleNotify | kStyleBorder | kStyleVerticalScroll | kStyleNoIntegralHeight;
// Unlike the selection lists, these are not sorted, and they add a horizontal scroll bar and the
// copyable style.
constexpr unsigned kResultList = kStyleNotify | kStyleBorder | kStyleVerticalScroll |
                                 kStyleHorizontalScroll | kStyleNoIntegralHeight | kStyleCopyable;
constexpr unsigned R = kStyleAlignRight;

// The five result lists are 43 units high and start 44 apart, from 0 to 176, so the last ends at
// 219, where the first statistics line begins. The fifth statistics line is 320 wide and not 360
// like the others: it ends at 28 + 320 = 348 and so stays clear of the Close button, which starts
// at 352 on the same height.
const ControlTemplate kControls[] = {
    {kIdAboutButton, K::OwnerDrawButton, "&c", 368, 4, 18, 20, V},
    {kIdIcon, K::Icon, kMainDialogName, 368, 4, 21, 20, V},
    {kIdAddPath, K::PushButton, "&Add Path", 4, 232, 46, 12, V | T},
    {kIdBegin, K::PushButton, "&Begin", 4, 248, 46, 12, V | T},
    {kIdHelp, K::PushButton, "&Help", 54, 232, 36, 12, V | T},
    {kIdQuit, K::PushButton, "&Quit", 54, 248, 36, 12, V | T},
    {kIdPathList, K::ListBox, "", 93, 29, 295, 195,
     V | T | kSelectionList | kStyleDeleteChooses},
    {kIdDirectoryList, K::ListBox, "", 5, 34, 85, 194, V | G | kSelectionList},
    {kIdPathListLabel, K::StaticText, "List of Paths To Check", 103, 19, 77, 8, V | kStyleNoWrap},
    {kIdDriveSelector, K::DropDownList, "", 4, 18, 87, 139, V | T | kStyleSorted},
    {kIdSavePaths, K::CheckBox, "Save Paths", 256, 16, 60, 10, V | T},
    {kIdRecursive, K::CheckBox, "&Recursive", 316, 16, 47, 10, V | T},
    // One line: a long path is not broken at a blank onto a second line that the control has
    // no room for.
    {kIdBrowsePath, K::StaticText, "Text", 5, 5, 359, 8, V | G | kStyleNoWrap},
    {kIdNewLabelButton, K::OwnerDrawButton, "", 4, 0, 30, 18, 0},
    {kIdNewLabel, K::StaticText, "New Files", 4, 0, 30, 18, R | G},
    {kIdDeletedLabelButton, K::OwnerDrawButton, "", 1, 44, 33, 18, 0},
    {kIdDeletedLabel, K::StaticText, "Deleted Files", 1, 44, 33, 18, R},
    {kIdChangedLabelButton, K::OwnerDrawButton, "", 1, 88, 33, 18, 0},
    {kIdChangedLabel, K::StaticText, "Changed Files", 1, 88, 33, 18, R},
    {kIdBadLabelButton, K::OwnerDrawButton, "", 12, 132, 21, 18, 0},
    {kIdBadLabel, K::StaticText, "Bad Files", 12, 132, 21, 18, R},
    {kIdErrorsLabelButton, K::OwnerDrawButton, "", 10, 176, 24, 12, 0},
    {kIdErrorsLabel, K::StaticText, "Errors", 10, 176, 24, 12, R},
    {kIdStatistics1, K::StaticText, "", 28, 219, 360, 8, 0},
    {kIdStatistics2, K::StaticText, "", 28, 227, 360, 8, 0},
    {kIdStatistics3, K::StaticText, "", 28, 235, 360, 8, 0},
    {kIdStatistics4, K::StaticText, "", 28, 243, 360, 8, 0},
    {kIdStatistics5, K::StaticText, "", 28, 251, 320, 8, 0},
    {kIdNewList, K::ListBox, "", 36, 0, 352, 43, kResultList},
    {kIdDeletedList, K::ListBox, "", 36, 44, 352, 43, kResultList},
    {kIdChangedList, K::ListBox, "", 36, 88, 352, 43, kResultList},
    {kIdBadList, K::ListBox, "", 36, 132, 352, 43, kResultList},
    {kIdErrorsList, K::ListBox, "", 36, 176, 352, 43, kResultList},
    {kIdAbort, K::PushButton, "Abort", 4, 249, 33, 11, T},
    {kIdClose, K::PushButton, "Close", 352, 249, 33, 11, T},
    {kIdVersion, K::StaticText, kVersionText, 236, 225, 149, 9, V | G | R},
    {kIdInformationLine, K::StaticText, "Click on upper-right icon for more information.", 108,
     252, 277, 9, V | R},
    {kIdStoreDataLabel, K::StaticText, "Store data in:", 95, 225, 47, 10, V | G},
    {kIdEveryPath, K::AutoRadioButton, "Every Path", 144, 234, 50, 10, V},
    {kIdOneFile, K::AutoRadioButton, "One File", 144, 225, 41, 10, V},
    {kIdAdvancedOptions, K::PushButton, "Advanced Options", 100, 254, 88, 9,
     V | T | kStyleAlignCenter},
};

// The keyboard order on Linux: the way a path is chosen (drive, directory, Add Path, the path
// list and its switches, where the data goes), then the buttons, then the information button;
// in the result view each label before its list, then Abort and Close. Each row is one stop of
// Tab; the arrow keys move between the two storage-mode buttons of their row.
constexpr int kOrder[][2] = {
    {kIdDriveSelector},      {kIdDirectoryList},   {kIdAddPath},           {kIdPathList},
    {kIdSavePaths},          {kIdRecursive},       {kIdOneFile, kIdEveryPath},
    {kIdAdvancedOptions},    {kIdBegin},           {kIdHelp},              {kIdQuit},
    {kIdAboutButton},        {kIdNewLabelButton},  {kIdNewList},           {kIdDeletedLabelButton},
    {kIdDeletedList},        {kIdChangedLabelButton}, {kIdChangedList},    {kIdBadLabelButton},
    {kIdBadList},            {kIdErrorsLabelButton}, {kIdErrorsList},      {kIdAbort},
    {kIdClose}};

template <size_t... I>
constexpr std::array<KeyboardGroup, sizeof...(I)> Groups(std::index_sequence<I...>) {
  return {KeyboardGroup(kOrder[I], kOrder[I][1] != 0 ? 2 : 1)...};
}
constexpr auto kKeyboardOrder = Groups(std::make_index_sequence<std::size(kOrder)>());

// What a screen reader calls the controls that show no text of their own: the lists by the
// labels above or beside them, the click targets over the labels of the result lists by what a
// click does, the information button over the icon by what it opens.
const ControlName kNames[] = {
    {kIdAboutButton, "About Korvelin"},
    {kIdDirectoryList, "Directories"},
    {kIdPathList, "List of Paths To Check"},
    {kIdNewList, "New Files"},
    {kIdDeletedList, "Deleted Files"},
    {kIdChangedList, "Changed Files"},
    {kIdBadList, "Bad Files"},
    {kIdErrorsList, "Errors"},
    {kIdNewLabelButton, "Enlarge or restore New Files"},
    {kIdDeletedLabelButton, "Enlarge or restore Deleted Files"},
    {kIdChangedLabelButton, "Enlarge or restore Changed Files"},
    {kIdBadLabelButton, "Enlarge or restore Bad Files"},
    {kIdErrorsLabelButton, "Enlarge or restore Errors"},
    {kIdIcon, "Korvelin"},
};

// Keys of the desktop's habits: F1 for the help, Ctrl+Q to quit (or to close after a run).
const ControlShortcut kShortcuts[] = {
    {"F1", kIdHelp},
    {"Ctrl+Q", kIdQuit},
    {"Ctrl+Q", kIdClose},
};
}  // namespace

const DialogTemplate kMainDialogTemplate = {
    kMainDialogName, "", 0, 0, 391, 263, kDialogChild | kDialogBorder, "MS Sans Serif", 8,
    kControls, kKeyboardOrder, kNames, kShortcuts};
