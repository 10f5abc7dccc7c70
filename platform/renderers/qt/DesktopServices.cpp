/*
 * Passes requests to desktop services over the session bus, after checking that the bus offers the
 * service. Showing a file waits for the reply and falls back to opening its folder, while a
 * notification is sent without waiting, so its result says nothing about whether it was displayed.
 */
#include "platform/renderers/qt/DesktopServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace {
const char* const kFileManager = "org.freedesktop.FileManager1";
const char* const kNotifications = "org.freedesktop.Notifications";

// A service that is running or that the bus starts on demand.
bool BusOffers(QDBusConnection& bus, const QString& service) {
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  if (bus.interface()->isServiceRegistered(service)) return true;
  QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
  // A failed query counts as the service not being offered.
  return activatable.isValid() && activatable.value().contains(service);
}
}  // namespace

bool ShowInFileManager(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (BusOffers(bus, kFileManager)) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kFileManager, QStringLiteral("/org/freedesktop/FileManager1"), kFileManager,
        QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the caller for up to 5000 ms; an error reply or a timeout goes on to the fallback.
    if (bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage) return true;
  }
  // The last path component is dropped, so /a/b.txt opens /a.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool SendDesktopNotification(const QString& summary, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  return SendDesktopNotificationOn(bus, summary, body);
}

bool SendDesktopNotificationOn(QDBusConnection& bus, const QString& summary, const QString& body) {
  if (!BusOffers(bus, kNotifications)) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      kNotifications, QStringLiteral("/org/freedesktop/Notifications"), kNotifications,
      QStringLiteral("Notify"));
  // Order and types must match Notify's signature, hence the unsigned 0u, which replaces no
  // earlier notification; -1 leaves the expiry time to the server.
  call << QStringLiteral("Korvelin") << 0u << QStringLiteral("korvelin") << summary << body
       << QStringList() << QVariantMap() << -1;
  return bus.send(call);
}
