/*
 * Checks how the display for Qt is chosen and tested, by changing environment variables and then
 * calling PrepareDisplay, WaylandDisplayReachable or XDisplayReachable. The fixture removes the
 * display variables before a test body runs and restores them afterwards, so the session in which
 * the tests run has no influence on the outcome. A test then sets the variables its case needs and
 * looks at the result, at the text left in reason and at QT_QPA_PLATFORM, which PrepareDisplay
 * sets once an X display has answered.
 */
#include "platform/renderers/qt/DisplayConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/TemporaryDirectory.h"
#include "tests/support/XvfbServer.h"

namespace {

// Sets display variables for one test and puts the old values back afterwards.
class DisplayVariables {
 public:
  DisplayVariables() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The value is copied into a string before unsetenv, because the pointer from getenv need
      // not stay valid once the environment changes. nullopt keeps an unset variable apart from
      // one set to an empty text.
      saved_[Index(name)] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
  }
  ~DisplayVariables() {
    for (const char* name : kNames) {
      const std::optional<std::string>& value = saved_[Index(name)];
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  // The destructor restores just the names in kNames, so a variable set here has to be listed
  // there.
  void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

 private:
  static constexpr const char* kNames[] = {"DISPLAY",        "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                           "QT_QPA_PLATFORM", "XAUTHORITY",     "XDG_RUNTIME_DIR",
                                           "XDG_SESSION_TYPE"};
  // Compares the texts, not the pointers. A name outside kNames would get slot 0, that of DISPLAY.
  static size_t Index(const char* name) {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (std::string(kNames[i]) == name) return i;
    }
    return 0;
  }
  std::optional<std::string> saved_[std::size(kNames)];
};

class DisplayConnectionTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the variables are restored first, then the directory
  // they may point into goes.
  TemporaryDirectory directory;
  DisplayVariables variables;
};

TEST_F(DisplayConnectionTest, AnXDisplayWhereNoServerListensCannotBeReached) {
  variables.Set("DISPLAY", UnusedXDisplay());
  std::string reason;
  EXPECT_FALSE(PrepareDisplay(&reason));
  EXPECT_NE(reason.find("X display"), std::string::npos) << reason;
  EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);  // Qt is not sent there
  // Asking for xcb by name does not get past the check of the display.
  variables.Set("QT_QPA_PLATFORM", "xcb");
  EXPECT_FALSE(PrepareDisplay(&reason));
}

TEST_F(DisplayConnectionTest, AStaleWaylandDisplayCannotBeReached) {
  variables.Set("XDG_RUNTIME_DIR", directory.Path().string());
  variables.Set("WAYLAND_DISPLAY", "wayland-gone");
  directory.WriteFile("wayland-gone", "");  // a left-over file where the socket was
  variables.Set("XDG_SESSION_TYPE", "wayland");
  std::string reason;
  EXPECT_FALSE(WaylandDisplayReachable(&reason));
  EXPECT_FALSE(PrepareDisplay(&reason));
  EXPECT_NE(reason.find("Wayland"), std::string::npos) << reason;
  variables.Set("QT_QPA_PLATFORM", "wayland");
  EXPECT_FALSE(PrepareDisplay(&reason));
}

TEST_F(DisplayConnectionTest, AnXDisplayIsReachableOnlyWithItsAuthorisation) {
  XvfbServer server(directory.Path().string());
  if (!server.Running()) GTEST_SKIP() << "Xvfb and xauth are needed (tools/setup.sh installs them)";
  variables.Set("DISPLAY", server.Display());
  std::string reason;
  // The server stays the same in both halves and just the authority file changes, so the different
  // results come from the authorisation.
  variables.Set("XAUTHORITY", server.WrongAuthority());
  EXPECT_FALSE(XDisplayReachable(nullptr, &reason));
  EXPECT_FALSE(PrepareDisplay(&reason));
  EXPECT_NE(reason.find("X display"), std::string::npos) << reason;

  variables.Set("XAUTHORITY", server.GoodAuthority());
  EXPECT_TRUE(XDisplayReachable(nullptr, &reason)) << reason;
  EXPECT_TRUE(PrepareDisplay(&reason)) << reason;
  ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb");  // Qt draws on the display that answered
}

TEST_F(DisplayConnectionTest, PlatformsWithoutADisplayNeedNone) {
  for (const char* platform : {"offscreen", "minimal", "xcb;offscreen"}) {
    // No server listens on this display, so success can come from the platform name alone, even
    // where xcb stands first in the list.
    variables.Set("DISPLAY", UnusedXDisplay());
    variables.Set("QT_QPA_PLATFORM", platform);
    std::string reason;
    EXPECT_TRUE(PrepareDisplay(&reason)) << platform;
  }
  unsetenv("DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  std::string reason;
  EXPECT_FALSE(PrepareDisplay(&reason));
}

}  // namespace
