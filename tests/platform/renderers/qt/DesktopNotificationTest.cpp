// The notification at the end of a long run: sent only while the window is not the active one,
// and as the freedesktop notification service expects it.

#include <gtest/gtest.h>


#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/renderers/qt/DesktopServices.h"
#include "platform/ui/Notification.h"
#include "tests/platform/renderers/qt/QtTestSupport.h"
#include "tests/support/PrivateBus.h"

namespace {

class DesktopNotificationTest : public ::testing::Test, public QtWindowRun {};

TEST_F(DesktopNotificationTest, OnlyAWindowThatIsNotActiveIsToldOfTheEnd) {
  std::vector<std::string> sent;
  // Records what would be sent, so this test needs no bus; true reports the message as sent.
  renderer.sendNotification = [&](const QString& summary, const QString& body) {
    sent.push_back(summary.toStdString() + " / " + body.toStdString());
    return true;
  };
  Drive({[&] {
    FrameWidget()->activateWindow();
    // activateWindow only asks the window system, which answers later. Without the wait the frame
    // might not be active yet and a notification would be right.
    EXPECT_TRUE(QTest::qWaitForWindowActive(FrameWidget()));
    NotifyIfInactive(frame, "Done", "while watching");
    // The user has gone to another window.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    // Stops here if the frame is still active, since the next call would then rightly send
    // nothing.
    ASSERT_FALSE(FrameWidget()->isActiveWindow());
    NotifyIfInactive(frame, "Done", "Bad: 1");
  }});
  EXPECT_EQ(sent, std::vector<std::string>{"Done / Bad: 1"});
}

// The notification service, as far as it answers Notify.
class FakeNotifications : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return QString(); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    calls.push_back(message);
    // Notify is answered with an unsigned id, hence 7u: a plain 7 would travel as a signed
    // integer. The value itself is arbitrary.
    connection.send(message.createReply(QVariantList{7u}));
    // True tells Qt that the message has been answered, so it sends no error reply of its own.
    return true;
  }
  std::vector<QDBusMessage> calls;
};

TEST(DesktopServicesTest, TheNotificationGoesToTheFreedesktopServiceWithSummaryAndBody) {
  PrivateBus bus;
  if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is needed for a bus of our own";
  QString address = QString::fromStdString(bus.Address());
  // Two connections to one bus play the two processes, so the message really passes through the
  // daemon.
  QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("service"));
  QDBusConnection program = QDBusConnection::connectToBus(address, QStringLiteral("program"));
  ASSERT_TRUE(service.isConnected());
  ASSERT_TRUE(program.isConnected());
  // Without the service nothing is sent.
  EXPECT_FALSE(SendDesktopNotificationOn(program, "Done", "Bad: 0"));

  FakeNotifications fake;
  // Both are needed: the name brings the message to this connection, the path to the object.
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
  ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
  EXPECT_TRUE(SendDesktopNotificationOn(program, "Done", "Bad: 1   Changed: 2"));
  // The sender may return before the fake has seen the call, so events are processed until it
  // arrives.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fake.calls.empty(); }, 5000));
  ASSERT_EQ(fake.calls.size(), 1u);
  const QDBusMessage& call = fake.calls.front();
  EXPECT_EQ(call.interface(), "org.freedesktop.Notifications");
  EXPECT_EQ(call.member(), "Notify");
  QVariantList arguments = call.arguments();
  // Of Notify's eight arguments, 0 is the program's name, 3 the summary and 4 the body.
  ASSERT_EQ(arguments.size(), 8);
  EXPECT_EQ(arguments[0].toString(), "Korvelin");
  EXPECT_EQ(arguments[3].toString(), "Done");
  EXPECT_EQ(arguments[4].toString(), "Bad: 1   Changed: 2");
  // The fake is a local object, so it is taken off the bus before it goes out of scope.
  service.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  QDBusConnection::disconnectFromBus(QStringLiteral("service"));
  QDBusConnection::disconnectFromBus(QStringLiteral("program"));
}

}  // namespace
