// What a screen reader reads of the real program: the accessibility tree that the window
// publishes over AT-SPI, read over a private session bus from a program under a virtual display.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/PrivateBus.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/XvfbServer.h"

namespace {

using Reference = std::pair<QString, QString>;  // bus name, object path

// The AT-SPI side of one accessible object.
class AccessibleReader {
 public:
  explicit AccessibleReader(const QDBusConnection& bus) : bus_(bus) {}

  // Blocks for at most five seconds. A timeout or a refusal comes back as an error message and not
  // as an exception, so callers look at the reply's type or its arguments before they read a
  // value.
  QDBusMessage Call(const Reference& object, const QString& interface, const QString& method,
                    const QVariantList& arguments = {}) const {
    QDBusMessage call = QDBusMessage::createMethodCall(object.first, object.second, interface, method);
    call.setArguments(arguments);
    return bus_.call(call, QDBus::Block, 5000);
  }
  // A child is named by bus name and path together, since it can belong to another connection than
  // its parent. An error reply gives an empty list, so an object that has gone away counts as one
  // without children.
  std::vector<Reference> Children(const Reference& object) const {
    std::vector<Reference> children;
    QDBusMessage reply = Call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
    // The array of structures has no registered Qt type, so it arrives undecoded and is walked by
    // hand. The begin and end calls must enclose the reads in exactly this nesting, and the two
    // fields come in the order they were sent.
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      QString service;
      QDBusObjectPath path;
      list.beginStructure();
      list >> service >> path;
      list.endStructure();
      children.emplace_back(service, path.path());
    }
    list.endArray();
    return children;
  }
  std::string Role(const Reference& object) const {
    QDBusMessage reply = Call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? std::string() : reply.arguments().first().toString().toStdString();
  }
  // The name is a property, not a method, so it is read through the standard Properties interface.
  // That answers with a variant, which has to be unwrapped before the text can be taken out of it.
  std::string Name(const Reference& object) const {
    QDBusMessage reply = Call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                              {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
    if (reply.arguments().isEmpty()) return std::string();
    return reply.arguments().first().value<QDBusVariant>().variant().toString().toStdString();
  }

 private:
  QDBusConnection bus_;
};

// Every object below root, as (role, name), and the object of each.
std::vector<std::pair<std::pair<std::string, std::string>, Reference>> Tree(const AccessibleReader& reader,
                                                                             const Reference& root) {
  std::vector<std::pair<std::pair<std::string, std::string>, Reference>> found;
  // A stack, so the walk goes depth first and takes the last child first: a root with children A
  // and B gives root, B, what is below B, then A.
  std::vector<Reference> pending{root};
  std::set<Reference> seen;
  // The program may still be building its window while it is read; the limit of 1000 objects ends
  // the walk however the tree grows.
  while (!pending.empty() && found.size() < 1000) {
    Reference object = pending.back();
    pending.pop_back();
    // An object reached a second time is passed over, which also stops a cycle of references.
    if (!seen.insert(object).second) continue;
    found.push_back({{reader.Role(object), reader.Name(object)}, object});
    for (const Reference& child : reader.Children(object)) pending.push_back(child);
  }
  return found;
}

// The program runs on a second thread while this one acts as the screen reader: it finds the
// accessibility bus, polls the tree until the window is there, compares the controls, and presses
// Quit. The display and the session bus must be up first, because their addresses go into the
// program's environment.
TEST(AccessibilityTreeTest, AScreenReaderFindsEveryControlWithItsRoleAndNameAndCanPressQuit) {
  if (access("/usr/libexec/at-spi-bus-launcher", X_OK) != 0) {
    GTEST_SKIP() << "at-spi2-core is needed (tools/setup.sh installs it)";
  }
  TemporaryDirectory scratch;
  const std::filesystem::path runtime = scratch.Path() / "runtime";
  std::filesystem::create_directories(runtime);
  // A runtime directory must be open to its owner alone. The mode is set explicitly because
  // create_directories leaves it to the umask.
  chmod(runtime.c_str(), 0700);
  std::filesystem::create_directories(scratch.Path() / "work");
  XvfbServer display(scratch.Path().string());
  if (!display.Running()) GTEST_SKIP() << "Xvfb and xauth are needed";
  PrivateBus session(runtime.string());
  if (session.Address().empty()) GTEST_SKIP() << "dbus-daemon is needed for a bus of our own";

  ProgramRun run;
  run.workingDirectory = scratch.Path() / "work";
  // Under the leak checker: libdbus and fontconfig, which Qt uses on X, keep allocations of
  // their own to the end; they are not the program's.
  scratch.WriteFile("leaks.supp", "leak:libdbus-1.so\nleak:libfontconfig.so\n");
  // Longer than the two waits below together, 10 and 15 seconds, so that the program is not
  // stopped while the test still looks for its window.
  run.timeLimitMilliseconds = 30000;
  // Everything the program could find of the real desktop is replaced: display, session bus,
  // runtime directory and home. Qt publishes its accessibility tree only on demand, and the
  // ALWAYS_ON variable makes it do so with no screen reader announced.
  run.environment = {{"DISPLAY", display.Display()},
                     {"XAUTHORITY", display.GoodAuthority()},
                     {"DBUS_SESSION_BUS_ADDRESS", session.Address()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"HOME", scratch.Path().string()},
                     {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                     {"LSAN_OPTIONS", "suppressions=" + (scratch.Path() / "leaks.supp").string()}};
  // Written by the program's thread, so it may be read only after the join.
  ProgramOutcome outcome;
  std::thread program([&] { outcome = RunProgram(run); });

  // The accessibility bus is the one the session bus names; the program joins it as it starts.
  QDBusConnection sessionBus = QDBusConnection::connectToBus(QString::fromStdString(session.Address()),
                                                             QStringLiteral("a11y-session"));
  QString address;
  // An error reply or an empty address only means that the accessibility bus is not ready yet, so
  // the question is repeated for up to ten seconds.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QDBusMessage reply = sessionBus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress")));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
          address = reply.arguments().first().toString();
        }
        return !address.isEmpty();
      },
      10000));
  // Accessible objects live on this second bus; the session bus only tells where it is.
  QDBusConnection a11y = QDBusConnection::connectToBus(address, QStringLiteral("a11y"));
  ASSERT_TRUE(a11y.isConnected());
  AccessibleReader reader(a11y);
  // The registry's root object has the running applications as its children.
  const Reference registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
  std::vector<std::pair<std::pair<std::string, std::string>, Reference>> tree;
  // Each round reads the program's tree afresh, since a tree read too early lacks the controls.
  // The last one read is kept for the checks below.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const Reference& application : reader.Children(registry)) {
          if (reader.Name(application) != "korvelin") continue;
          tree = Tree(reader, application);
        }
        // The window's controls are published once it is shown.
        for (const auto& [shown, object] : tree) {
          // The name alone ends the wait; the role is checked afterwards, so a wrong role shows up
          // as a failed expectation and not as a timeout.
          if (shown.second == "Quit") return true;
        }
        return false;
      },
      15000));

  // A set, so that count tells only whether a pair is present: a role and name that occur twice
  // still count once.
  std::set<std::pair<std::string, std::string>> announced;
  Reference quit;
  for (const auto& [shown, object] : tree) {
    announced.insert(shown);
    if (shown == std::pair<std::string, std::string>{"push button", "Quit"}) quit = object;
  }
  // These must all be present, but the tree may hold other objects too. Role and name are compared
  // as a pair, so a button announced as a check box fails.
  const std::pair<std::string, std::string> expected[] = {
      {"push button", "Add Path"},        {"push button", "Begin"},
      {"push button", "Help"},            {"push button", "Quit"},
      {"push button", "Advanced Options"}, {"push button", "About Korvelin"},
      {"check box", "Save Paths"},        {"check box", "Recursive"},
      {"radio button", "Every Path"},     {"radio button", "One File"},
      {"list", "Directories"},            {"list", "List of Paths To Check"},
      {"list", "New Files"},              {"list", "Deleted Files"},
      {"list", "Changed Files"},          {"list", "Bad Files"},
      {"list", "Errors"},                 {"push button", "Enlarge or restore New Files"},
      {"push button", "Enlarge or restore Errors"},
  };
  for (const auto& control : expected) {
    EXPECT_TRUE(announced.count(control) == 1) << control.first << " \"" << control.second << "\"";
  }
  // No control is announced by a stray mnemonic letter.
  EXPECT_EQ(announced.count({"push button", "c"}), 0u);

  // The Quit button pressed through the screen reader's action ends the program.
  QDBusMessage pressed = reader.Call(quit, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
  // A reply only shows that the request arrived; that the button really worked is seen from the
  // program's end.
  EXPECT_EQ(pressed.type(), QDBusMessage::ReplyMessage) << pressed.errorMessage().toStdString();
  program.join();
  // Qt keeps named connections in a table of its own until they are removed by name.
  QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
  QDBusConnection::disconnectFromBus(QStringLiteral("a11y-session"));
  EXPECT_TRUE(outcome.exited) << outcome.Describe();
  EXPECT_EQ(outcome.exitCode, 0);
}

}  // namespace
