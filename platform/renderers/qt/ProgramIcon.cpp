/*
 * Draws the program's icons from SVG documents in the Qt resources. ProgramIcon asks
 * ProgramIconPixmap for each size, so every size is rendered from the drawing itself and none is
 * scaled from another.
 */
#include "platform/renderers/qt/ProgramIcon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The resource initialiser must be called outside any namespace; a static library's resources
// would otherwise be dropped by the linker.
static void InitialiseIconResources() { Q_INIT_RESOURCE(korvelin_qt); }

namespace {
QByteArray IconDocument(const QString& resourceName) {
  // The static runs the initialiser once, before the first resource is opened.
  static const bool initialised = (InitialiseIconResources(), true);
  (void)initialised;
  QFile file(QStringLiteral(":/korvelin/icons/%1.svg").arg(resourceName.toLower()));
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}
}  // namespace

QPixmap ProgramIconPixmap(const QString& resourceName, int side) {
  QByteArray document = IconDocument(resourceName);
  if (document.isEmpty() || side <= 0) return QPixmap();
  QSvgRenderer renderer(document);
  if (!renderer.isValid()) return QPixmap();
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the drawing need not cover the square.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  renderer.render(&painter, QRectF(0, 0, side, side));
  // The painter must let go of the image before it is converted.
  painter.end();
  return QPixmap::fromImage(image);
}

QIcon ProgramIcon(const QString& resourceName) {
  QIcon icon;
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap = ProgramIconPixmap(resourceName, side);
    // An unknown name yields null at every size and so an icon without pictures.
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  return icon;
}
