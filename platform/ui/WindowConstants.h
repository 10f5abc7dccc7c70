#pragma once

// Numbers the program passes to the window layer: command ids, list results, window styles,
// system-menu commands and placement flags, under the names the program uses for them.

/// The OK command, sent by Enter when no push button has the focus.
inline constexpr int IDOK = 1;
/// The cancel command, sent by Escape.
inline constexpr int IDCANCEL = 2;

/// Notification codes of commands.
inline constexpr int kNotifyClicked = 0;
inline constexpr int kNotifySelectionChanged = 1;

/// Failures of list insertions and queries.
inline constexpr int LB_ERR = -1;
inline constexpr int LB_ERRSPACE = -2;

/// Frame window styles.
inline constexpr unsigned WS_CAPTION = 1u << 0;
inline constexpr unsigned WS_SYSMENU = 1u << 1;
inline constexpr unsigned WS_THICKFRAME = 1u << 2;
inline constexpr unsigned WS_MINIMIZEBOX = 1u << 3;
inline constexpr unsigned WS_MAXIMIZEBOX = 1u << 4;
inline constexpr unsigned WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

/// System menu commands.
inline constexpr unsigned SC_RESTORE = 0xF120;
inline constexpr unsigned SC_MOVE = 0xF010;
inline constexpr unsigned SC_SIZE = 0xF000;
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_MAXIMIZE = 0xF030;
inline constexpr unsigned SC_CLOSE = 0xF060;

/// Menu removal by command rather than by position.
inline constexpr unsigned MF_BYCOMMAND = 0;
inline constexpr unsigned MF_BYPOSITION = 0x400;

/// Flags of SetWindowPos.
inline constexpr unsigned SWP_NOSIZE = 0x1;
inline constexpr unsigned SWP_NOMOVE = 0x2;
inline constexpr unsigned SWP_NOZORDER = 0x4;
inline constexpr unsigned SWP_NOREDRAW = 0x8;
inline constexpr unsigned SWP_NOACTIVATE = 0x10;
inline constexpr unsigned SWP_NOOWNERZORDER = 0x200;
