/*
 * Finds out whether a display server answers before Qt is started, and later whether the X server
 * has gone. PrepareDisplay tests either the platforms listed in QT_QPA_PLATFORM or, without that
 * list, those whose environment variables are set; each test opens a short-lived connection and
 * closes it again. It may write QT_QPA_PLATFORM, so it has to run before the QApplication is made.
 * XDisplayLost instead keeps one connection open for the rest of the process.
 */
#include "platform/renderers/qt/DisplayConnection.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

const char* XConnectionError(int code) {
  switch (code) {
    case XCB_CONN_ERROR:
      return "the connection failed";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
      return "an extension is not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      return "a request was too long";
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "the display name cannot be read";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
    default:
      return "the display refused the connection (authorisation)";
  }
}

// The platform plugin of one entry of QT_QPA_PLATFORM ("name:options").
std::string_view PluginName(std::string_view entry) {
  size_t colon = entry.find(':');
  return colon == std::string_view::npos ? entry : entry.substr(0, colon);
}

bool PlatformReachable(std::string_view plugin, std::string* reason) {
  if (plugin == "xcb") return XDisplayReachable(nullptr, reason);
  // Matches at the start only, so variants such as "wayland-egl" count as Wayland too.
  if (plugin.rfind("wayland", 0) == 0) return WaylandDisplayReachable(reason);
  return true;  // offscreen, minimal, vnc, eglfs, ...: no display server to ask
}
}  // namespace

bool XDisplayReachable(const char* display, std::string* reason) {
  if (display == nullptr && !IsSet("DISPLAY")) {
    if (reason) *reason = "DISPLAY is not set";
    return false;
  }
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display, &screen);
  // xcb_connect returns an object even when it fails, so the error is read from it and it is
  // disconnected in both cases. The reading must come first, since disconnecting frees the object.
  int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (error != 0) {
    if (reason) *reason = std::string("X display: ") + XConnectionError(error);
    return false;
  }
  return true;
}

bool WaylandDisplayReachable(std::string* reason) {
  if (!IsSet("WAYLAND_DISPLAY") && !IsSet("WAYLAND_SOCKET")) {
    if (reason) *reason = "WAYLAND_DISPLAY is not set";
    return false;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    if (reason) *reason = "Wayland display: the compositor cannot be reached";
    return false;
  }
  // A round trip proves the compositor answers, not only that its socket exists.
  bool answered = wl_display_roundtrip(display) >= 0;
  wl_display_disconnect(display);
  if (!answered && reason) *reason = "Wayland display: the compositor does not answer";
  return answered;
}

bool PrepareDisplay(std::string* reason) {
  std::string why;
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen != nullptr && chosen[0] != '\0') {
    std::string_view list(chosen);
    // For "wayland;xcb:x" this tests "wayland", then "xcb" with its options cut off; empty entries
    // are skipped. The variable is left as it is on success. Each failure overwrites why, so the
    // reason given is that of the last display tested.
    while (!list.empty()) {
      size_t end = list.find(';');
      std::string_view entry = list.substr(0, end);
      if (!entry.empty() && PlatformReachable(PluginName(entry), &why)) return true;
      list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    if (reason) *reason = why.empty() ? "QT_QPA_PLATFORM names no platform" : why;
    return false;
  }
  const char* session = std::getenv("XDG_SESSION_TYPE");
  bool waylandFirst = session != nullptr && std::strcmp(session, "wayland") == 0;
  std::vector<const char*> order = waylandFirst ? std::vector<const char*>{"wayland", "xcb"}
                                                : std::vector<const char*>{"xcb", "wayland"};
  std::string first;
  for (const char* plugin : order) {
    bool named = std::strcmp(plugin, "xcb") == 0 ? IsSet("DISPLAY")
                                                 : IsSet("WAYLAND_DISPLAY") || IsSet("WAYLAND_SOCKET");
    // A platform whose variable is unset is not tried, so its "not set" cannot hide the reason of
    // one that was really asked.
    if (!named) continue;
    std::string pluginWhy;
    if (PlatformReachable(plugin, &pluginWhy)) {
      // Overwriting is needed because the variable may exist with an empty value, which also leads
      // to this branch.
      setenv("QT_QPA_PLATFORM", plugin, 1);
      return true;
    }
    // Keeps the failure of the preferred platform, the one tried first.
    if (first.empty()) first = pluginWhy;
  }
  if (reason) *reason = first.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : first;
  return false;
}

bool XDisplayLost() {
  // Set up once, on the first call. A failed first attempt is kept as null for good, so every
  // later call answers false.
  static xcb_connection_t* const watch = [] {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
      xcb_disconnect(connection);
      return static_cast<xcb_connection_t*>(nullptr);
    }
    return connection;
  }();
  if (watch == nullptr) return false;
  if (xcb_connection_has_error(watch) != 0) return true;
  pollfd socket{xcb_get_file_descriptor(watch), POLLIN, 0};
  // The timeout of 0 makes this a look without waiting. A closed socket also counts as ready; xcb
  // then meets the end of the stream while reading and records the error that the last line asks
  // for. Events that do arrive are allocated by xcb and must be freed here.
  if (poll(&socket, 1, 0) > 0) {
    // Nothing is asked of the server on this connection; reading shows whether it has closed.
    while (xcb_generic_event_t* event = xcb_poll_for_event(watch)) std::free(event);
  }
  return xcb_connection_has_error(watch) != 0;
}
