#pragma once

#include <string>

/// Whether the window system that Qt would draw on can be reached now, asked before Qt is:
/// Qt ends the process when it cannot open its display. QT_QPA_PLATFORM names the platforms to
/// try (separated by ';'); for X ("xcb") the display in DISPLAY is opened, its authorisation
/// included, for Wayland the compositor in WAYLAND_DISPLAY; other platforms (offscreen, ...)
/// need no display. Without QT_QPA_PLATFORM the X display and the Wayland compositor are tried
/// (Wayland first in a Wayland session), and QT_QPA_PLATFORM is then set to the first that
/// answered, so that Qt draws on the one found. Answers false with the reason when none answers.
bool PrepareDisplay(std::string* reason);

/// Whether the X display named by display (nullptr: DISPLAY) accepts a connection from us.
bool XDisplayReachable(const char* display, std::string* reason);

/// Whether the Wayland compositor named by WAYLAND_DISPLAY (or WAYLAND_SOCKET) accepts a
/// connection.
bool WaylandDisplayReachable(std::string* reason);

/// Whether the X display that DISPLAY names has gone since the first call: the first call opens
/// a connection of our own to it, later calls look whether the server closed that connection.
/// Our own socket shows the end at once, also while Qt's reader thread has not yet run to see it
/// on Qt's. False when the first call could not connect.
bool XDisplayLost();
