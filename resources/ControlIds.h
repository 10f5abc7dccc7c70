/*
 * Gives the main dialog's controls the numbers by which its template creates them and other code
 * finds them. An id has to be unique within this dialog only: the options dialog uses 101 to 103,
 * 105 and 106 again for its check boxes. None may be 0, because the keyboard order of the main
 * dialog's template takes 0 for an empty place.
 */
#pragma once

// Control identifiers of the main dialog "Korvelin".

inline constexpr int kIdAboutButton = 134;     ///< owner-drawn click target over the icon
inline constexpr int kIdIcon = 129;
inline constexpr int kIdAddPath = 101;
inline constexpr int kIdBegin = 102;
inline constexpr int kIdHelp = 103;
inline constexpr int kIdQuit = 123;
inline constexpr int kIdPathList = 106;        ///< `PathList`
inline constexpr int kIdDirectoryList = 104;   ///< `DirectoryList`
inline constexpr int kIdPathListLabel = 107;
inline constexpr int kIdDriveSelector = 105;   ///< `DriveSelector`
inline constexpr int kIdSavePaths = 125;
inline constexpr int kIdRecursive = 124;
inline constexpr int kIdBrowsePath = 126;      ///< shows `BrowsePath`
// Each label button shares its rectangle in the template with the label declared after it, so a
// change of place or size has to be made to both.
inline constexpr int kIdNewLabelButton = 139;
inline constexpr int kIdNewLabel = 108;
inline constexpr int kIdDeletedLabelButton = 140;
inline constexpr int kIdDeletedLabel = 109;
inline constexpr int kIdChangedLabelButton = 141;
inline constexpr int kIdChangedLabel = 110;
inline constexpr int kIdBadLabelButton = 142;
inline constexpr int kIdBadLabel = 111;
inline constexpr int kIdErrorsLabelButton = 143;
inline constexpr int kIdErrorsLabel = 112;
// The index of a statistics line reaches these through kStatisticsIds, so index 3, the elapsed
// time, lands in 116.
inline constexpr int kIdStatistics1 = 113;
inline constexpr int kIdStatistics2 = 114;
inline constexpr int kIdStatistics3 = 115;
inline constexpr int kIdStatistics4 = 116;
inline constexpr int kIdStatistics5 = 117;
inline constexpr int kIdNewList = 118;
inline constexpr int kIdDeletedList = 119;
inline constexpr int kIdChangedList = 120;
inline constexpr int kIdBadList = 121;
inline constexpr int kIdErrorsList = 122;
inline constexpr int kIdAbort = 127;
inline constexpr int kIdClose = 128;
inline constexpr int kIdVersion = 130;
inline constexpr int kIdInformationLine = 133;
inline constexpr int kIdStoreDataLabel = 137;
inline constexpr int kIdEveryPath = 135;       ///< `EveryPath`
inline constexpr int kIdOneFile = 136;         ///< `OneFile`
inline constexpr int kIdAdvancedOptions = 138;

/// The five statistics lines, top to bottom.
inline constexpr int kStatisticsIds[5] = {kIdStatistics1, kIdStatistics2, kIdStatistics3,
                                          kIdStatistics4, kIdStatistics5};
