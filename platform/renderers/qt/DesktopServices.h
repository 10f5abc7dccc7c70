#pragma once

#include <QString>

class QDBusConnection;

// What the program asks of the desktop it runs on, through the desktop's own services (D-Bus and
// the desktop's URL handler); never through a shell.

/// Asks the desktop's file manager to show the folder that holds path, with path selected where
/// the file manager can (org.freedesktop.FileManager1 ShowItems), otherwise opens the folder with
/// the desktop's handler for folders. Answers whether the desktop took the request.
bool ShowInFileManager(const QString& path);

/// Sends a desktop notification through org.freedesktop.Notifications on the session bus; does
/// nothing when there is no session bus or no such service on it. Answers whether the request
/// was sent.
bool SendDesktopNotification(const QString& summary, const QString& body);
/// The same on a given bus.
bool SendDesktopNotificationOn(QDBusConnection& bus, const QString& summary, const QString& body);
