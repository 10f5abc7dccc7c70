#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

/// The image of an icon resource of the program (by its resource name, compared without regard
/// to case), drawn into a square of side pixels; a null pixmap for an unknown name.
QPixmap ProgramIconPixmap(const QString& resourceName, int side);

/// The icon resource as a window icon, in the sizes window managers and task bars ask for.
QIcon ProgramIcon(const QString& resourceName);
