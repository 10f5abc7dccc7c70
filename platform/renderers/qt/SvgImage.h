#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

/// Draws a scalable image into an image of the given size (transparent where nothing is drawn).
/// Understands the plain subset of SVG that the program's own images use: the elements svg, g,
/// rect, circle, ellipse, line, polyline, polygon and path (without arcs), solid colours for fill
/// and stroke, stroke width, caps and joins, opacities and transforms. Anything else makes it
/// answer a null image and, when error is given, say what it could not draw.
QImage RenderSvgImage(const QByteArray& document, QSize size, QString* error = nullptr);
