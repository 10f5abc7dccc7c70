/*
 * Draws a small part of SVG into a transparent image of a given size, in one pass over the XML.
 * RenderSvgImage sets up the image and the painter; Draw maps the view box onto the image and
 * walks the children through Element, which recurses into groups. Each element works on its own
 * copy of its parent's Paint, gets its outline from Shape or PathData in its own coordinates, and
 * is painted by Render under the accumulated transform. The error string is shared state: the
 * first problem is kept there, some helpers report through it alone, and a message in it turns the
 * whole result into a null image.
 */
#include "platform/renderers/qt/SvgImage.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The painting state that an element passes on to its children.
struct Paint {
  // An empty optional means that nothing is painted. A shape without attributes is therefore
  // filled black and has no outline.
  std::optional<QColor> fill = QColor(Qt::black);
  std::optional<QColor> stroke;
  double strokeWidth = 1.0;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;
  // The product of the opacities of the element and its ancestors; the fill and stroke opacities
  // below are replaced by a child's value instead.
  double opacity = 1.0;
  double fillOpacity = 1.0;
  double strokeOpacity = 1.0;
  Qt::FillRule fillRule = Qt::WindingFill;
  // Leads from the element's own coordinates to image pixels, with the view box scaling included.
  QTransform transform;
};

// Reads the numbers of a list such as "10,20 30-5.5e1".
class NumberScanner {
 public:
  // The scanner keeps a view only, so the text must outlive it.
  explicit NumberScanner(QStringView text) : text_(text) {}

  void SkipSeparators() {
    while (pos_ < text_.size() && (text_[pos_].isSpace() || text_[pos_] == u',')) ++pos_;
  }
  bool AtEnd() {
    SkipSeparators();
    return pos_ >= text_.size();
  }
  // Looks at the first character only: a lone "-" answers true here and is then refused by Number.
  bool NextIsNumber() {
    SkipSeparators();
    if (pos_ >= text_.size()) return false;
    QChar c = text_[pos_];
    return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
  }
  QChar PeekChar() {
    SkipSeparators();
    return pos_ < text_.size() ? text_[pos_] : QChar();
  }
  // Does not skip separators, unlike the other methods, so call it after one that does, such as
  // AtEnd or PeekChar.
  QChar TakeChar() { return pos_ < text_.size() ? text_[pos_++] : QChar(); }

  // Takes the longest number at the current position, with no separator needed before the next
  // one: "30-5.5e1" gives 30 and then -55, and "1.5.5" gives 1.5 and then .5, because a second dot
  // ends the number.
  bool Number(double* value) {
    SkipSeparators();
    qsizetype start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == u'-' || text_[pos_] == u'+')) ++pos_;
    bool digits = false;
    bool dot = false;
    while (pos_ < text_.size()) {
      QChar c = text_[pos_];
      if (c.isDigit()) {
        digits = true;
      } else if (c == u'.' && !dot) {
        dot = true;
      } else {
        break;
      }
      ++pos_;
    }
    if (!digits) {
      // Step back over a sign or dot that had no digits, so that the caller sees the character
      // that stopped it.
      pos_ = start;
      return false;
    }
    if (pos_ < text_.size() && (text_[pos_] == u'e' || text_[pos_] == u'E')) {
      qsizetype mark = pos_++;
      if (pos_ < text_.size() && (text_[pos_] == u'-' || text_[pos_] == u'+')) ++pos_;
      if (pos_ < text_.size() && text_[pos_].isDigit()) {
        while (pos_ < text_.size() && text_[pos_].isDigit()) ++pos_;
      } else {
        // The "e" belongs to the number only when digits follow. In "2em" the position returns to
        // the "e" and the value is 2.
        pos_ = mark;
      }
    }
    bool ok = false;
    *value = text_.sliced(start, pos_ - start).toDouble(&ok);
    return ok;
  }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

class SvgPainter {
 public:
  SvgPainter(QPainter& painter, QString* error) : painter_(painter), error_(error) {}

  bool Draw(QXmlStreamReader& xml, QSize size);

 private:
  // Keeps the first message, which is nearest to the cause, and answers false so that callers can
  // return its result directly.
  bool Fail(const QString& what) {
    if (error_ != nullptr && error_->isEmpty()) *error_ = what;
    return false;
  }
  bool Element(QXmlStreamReader& xml, Paint paint);
  bool ApplyAttributes(const QXmlStreamAttributes& attributes, Paint* paint);
  bool ApplyProperty(QStringView name, QStringView value, Paint* paint);
  bool Color(QStringView value, std::optional<QColor>* color);
  bool Transform(QStringView value, QTransform* transform);
  bool PathData(QStringView data, QPainterPath* path);
  bool Shape(QStringView name, const QXmlStreamAttributes& attributes, QPainterPath* path);
  void Render(const QPainterPath& path, const Paint& paint);
  // Text after the number is not looked at, so "24px" reads as 24. A value that is no number
  // yields the fallback and leaves a message through Fail; since the return value does not show
  // this, Element and Draw check the error string before they report success.
  double Length(const QXmlStreamAttributes& attributes, const char* name, double fallback = 0) {
    QStringView value = attributes.value(QLatin1String(name));
    if (value.isEmpty()) return fallback;
    NumberScanner scanner(value);
    double number = fallback;
    if (!scanner.Number(&number)) Fail(QStringLiteral("bad number in %1").arg(QLatin1String(name)));
    return number;
  }

  QPainter& painter_;
  QString* error_;
};

bool SvgPainter::Draw(QXmlStreamReader& xml, QSize size) {
  while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
  if (xml.atEnd() || xml.name() != QLatin1String("svg")) return Fail(QStringLiteral("no svg element"));
  const QXmlStreamAttributes attributes = xml.attributes();
  // Width and height serve as the view's size only when there is no viewBox, which overwrites them
  // below.
  double viewX = 0, viewY = 0, viewWidth = Length(attributes, "width"),
         viewHeight = Length(attributes, "height");
  if (attributes.hasAttribute(QLatin1String("viewBox"))) {
    NumberScanner scanner(attributes.value(QLatin1String("viewBox")));
    if (!scanner.Number(&viewX) || !scanner.Number(&viewY) || !scanner.Number(&viewWidth) ||
        !scanner.Number(&viewHeight)) {
      return Fail(QStringLiteral("bad viewBox"));
    }
  }
  // Also keeps the divisions below from dividing by zero.
  if (viewWidth <= 0 || viewHeight <= 0) return Fail(QStringLiteral("the image has no size"));
  // Scale uniformly and centre, as the default preserveAspectRatio does.
  double scale = std::min(size.width() / viewWidth, size.height() / viewHeight);
  Paint paint;
  // QTransform puts each further call in front of the earlier ones, so a point is first moved by
  // the view's origin, then scaled, then centred. A 24 by 12 view in a 48 by 48 image gets scale 2
  // and an offset of (0, 12), so its corner (24, 12) lands on (48, 36).
  paint.transform.translate((size.width() - viewWidth * scale) / 2,
                            (size.height() - viewHeight * scale) / 2);
  paint.transform.scale(scale, scale);
  paint.transform.translate(-viewX, -viewY);
  // Follows the view mapping, so that a transform on the root is in view units and its paint
  // settings reach the children.
  if (!ApplyAttributes(attributes, &paint)) return false;
  while (xml.readNextStartElement()) {
    if (!Element(xml, paint)) return false;
  }
  // The child loops also end when the XML is broken, which looks to them like the end of an
  // element; this is where the difference is noticed.
  if (xml.hasError()) return Fail(xml.errorString());
  return error_ == nullptr || error_->isEmpty();
}

// Expects the reader on a start element and on success leaves it on the matching end element,
// which lets the caller's readNextStartElement find the next sibling. The paint is taken by value,
// so changes made here reach the children but not the siblings.
bool SvgPainter::Element(QXmlStreamReader& xml, Paint paint) {
  const QStringView name = xml.name();
  if (name == QLatin1String("title") || name == QLatin1String("desc") ||
      name == QLatin1String("metadata")) {
    xml.skipCurrentElement();
    return true;
  }
  const QXmlStreamAttributes attributes = xml.attributes();
  if (!ApplyAttributes(attributes, &paint)) return false;
  if (name == QLatin1String("g")) {
    while (xml.readNextStartElement()) {
      if (!Element(xml, paint)) return false;
    }
    return true;
  }
  QPainterPath path;
  if (!Shape(name, attributes, &path)) return false;
  path.setFillRule(paint.fillRule);
  Render(path, paint);
  // Children of a shape, such as a title, are passed over. This also moves the reader to the
  // shape's end element.
  xml.skipCurrentElement();
  return error_ == nullptr || error_->isEmpty();
}

// Adds the element's outline to the path, untransformed. An element name that is not handled
// fails, and with it the whole image.
bool SvgPainter::Shape(QStringView name, const QXmlStreamAttributes& a, QPainterPath* path) {
  if (name == QLatin1String("rect")) {
    double x = Length(a, "x"), y = Length(a, "y"), w = Length(a, "width"), h = Length(a, "height");
    // -1 stands for a radius that is not given, which then takes the other's value: rx 3 alone
    // gives 3 and 3. With neither given both stay -1 and the corners are square.
    double rx = Length(a, "rx", -1), ry = Length(a, "ry", -1);
    if (rx < 0) rx = ry;
    if (ry < 0) ry = rx;
    if (rx > 0) {
      // A radius is at most half the side: rx 3 on a width of 4 becomes 2.
      path->addRoundedRect(QRectF(x, y, w, h), std::min(rx, w / 2), std::min(ry, h / 2));
    } else {
      path->addRect(QRectF(x, y, w, h));
    }
    return true;
  }
  if (name == QLatin1String("circle")) {
    double r = Length(a, "r");
    path->addEllipse(QPointF(Length(a, "cx"), Length(a, "cy")), r, r);
    return true;
  }
  if (name == QLatin1String("ellipse")) {
    path->addEllipse(QPointF(Length(a, "cx"), Length(a, "cy")), Length(a, "rx"), Length(a, "ry"));
    return true;
  }
  if (name == QLatin1String("line")) {
    path->moveTo(Length(a, "x1"), Length(a, "y1"));
    path->lineTo(Length(a, "x2"), Length(a, "y2"));
    return true;
  }
  if (name == QLatin1String("polyline") || name == QLatin1String("polygon")) {
    NumberScanner scanner(a.value(QLatin1String("points")));
    bool first = true;
    while (!scanner.AtEnd()) {
      double x = 0, y = 0;
      if (!scanner.Number(&x) || !scanner.Number(&y)) return Fail(QStringLiteral("bad points"));
      if (first) {
        path->moveTo(x, y);
      } else {
        path->lineTo(x, y);
      }
      first = false;
    }
    if (name == QLatin1String("polygon")) path->closeSubpath();
    return true;
  }
  if (name == QLatin1String("path")) return PathData(a.value(QLatin1String("d")), path);
  return Fail(QStringLiteral("unsupported element %1").arg(name.toString()));
}

// Each round of the loop handles one segment. A command stays in force while numbers follow, so "L
// 1 1 2 2" draws two lines. Letters that are not handled, the arc among them, end in a failure.
bool SvgPainter::PathData(QStringView data, QPainterPath* path) {
  NumberScanner scanner(data);
  QChar command;
  // current is the pen's position, start is where the subpath began, and lastControl is the latest
  // curve's control point in absolute coordinates.
  QPointF current, start, lastControl;
  QChar previous;
  while (!scanner.AtEnd()) {
    if (!scanner.NextIsNumber()) {
      command = scanner.TakeChar();
    } else if (command.isNull()) {
      return Fail(QStringLiteral("path data without a command"));
    }
    const bool relative = command.isLower();
    // Fixed for the whole segment: the points of a relative curve all count from where the segment
    // starts, not from each other. With the pen at (10, 10), "l 5 5" ends at (15, 15).
    const QPointF origin = relative ? current : QPointF();
    auto point = [&](QPointF* p) {
      double x = 0, y = 0;
      if (!scanner.Number(&x) || !scanner.Number(&y)) return false;
      *p = origin + QPointF(x, y);
      return true;
    };
    const QChar upper = command.toUpper();
    if (upper == u'Z') {
      path->closeSubpath();
      // Closing takes the pen back to the start of the subpath, from which a following relative
      // command counts.
      current = start;
      previous = upper;
      // A close takes no numbers, so a number right after it must fail as data without a command;
      // keeping the command would repeat the close without ever consuming that number.
      command = QChar();
      continue;
    }
    if (upper == u'M') {
      QPointF p;
      if (!point(&p)) return Fail(QStringLiteral("bad moveto"));
      path->moveTo(p);
      current = start = p;
      // Further pairs after a moveto are linetos.
      command = relative ? QChar(u'l') : QChar(u'L');
    } else if (upper == u'L') {
      QPointF p;
      if (!point(&p)) return Fail(QStringLiteral("bad lineto"));
      path->lineTo(p);
      current = p;
    } else if (upper == u'H' || upper == u'V') {
      double value = 0;
      if (!scanner.Number(&value)) return Fail(QStringLiteral("bad line"));
      if (upper == u'H') {
        current.setX(relative ? current.x() + value : value);
      } else {
        current.setY(relative ? current.y() + value : value);
      }
      path->lineTo(current);
    } else if (upper == u'C' || upper == u'S') {
      QPointF c1, c2, p;
      if (upper == u'C') {
        if (!point(&c1)) return Fail(QStringLiteral("bad curve"));
      } else {
        // The smooth form mirrors the last control point about the pen: with the pen at (10, 0)
        // and the control point at (8, 4) it gives (12, -4). This holds only directly after
        // another cubic curve; otherwise the pen's position serves.
        c1 = (previous == u'C' || previous == u'S') ? 2 * current - lastControl : current;
      }
      if (!point(&c2) || !point(&p)) return Fail(QStringLiteral("bad curve"));
      path->cubicTo(c1, c2, p);
      lastControl = c2;
      current = p;
    } else if (upper == u'Q' || upper == u'T') {
      QPointF c, p;
      if (upper == u'Q') {
        if (!point(&c)) return Fail(QStringLiteral("bad curve"));
      } else {
        // As for the cubic form, but only after a quadratic curve. The mirrored point is stored as
        // lastControl below, so a run of T segments keeps mirroring.
        c = (previous == u'Q' || previous == u'T') ? 2 * current - lastControl : current;
      }
      if (!point(&p)) return Fail(QStringLiteral("bad curve"));
      path->quadTo(c, p);
      lastControl = c;
      current = p;
    } else {
      return Fail(QStringLiteral("unsupported path command %1").arg(command));
    }
    previous = upper;
  }
  return true;
}

bool SvgPainter::ApplyAttributes(const QXmlStreamAttributes& attributes, Paint* paint) {
  for (const QXmlStreamAttribute& attribute : attributes) {
    const QStringView name = attribute.name();
    if (name == QLatin1String("style")) {
      for (QStringView declaration : attribute.value().split(u';')) {
        qsizetype colon = declaration.indexOf(u':');
        // Passes over pieces that are no declaration, such as the empty one after a closing
        // semicolon.
        if (colon < 0) continue;
        if (!ApplyProperty(declaration.first(colon).trimmed(),
                           declaration.sliced(colon + 1).trimmed(), paint)) {
          return false;
        }
      }
    } else if (name == QLatin1String("transform")) {
      QTransform local;
      if (!Transform(attribute.value(), &local)) return false;
      // In Qt's products the left factor applies first, so a point goes through the element's own
      // transform and then through its parent's.
      paint->transform = local * paint->transform;
    } else if (!ApplyProperty(name, attribute.value(), paint)) {
      return false;
    }
  }
  return true;
}

// Changes one setting of the paint, whether it comes from an attribute or from a style
// declaration. Names it does not know are accepted without effect, because geometry such as "d" or
// "cx" passes through here too.
bool SvgPainter::ApplyProperty(QStringView name, QStringView value, Paint* paint) {
  auto number = [&](double* target) {
    NumberScanner scanner(value);
    if (!scanner.Number(target)) return Fail(QStringLiteral("bad %1").arg(name.toString()));
    return true;
  };
  if (name == QLatin1String("fill")) return Color(value, &paint->fill);
  if (name == QLatin1String("stroke")) return Color(value, &paint->stroke);
  if (name == QLatin1String("stroke-width")) return number(&paint->strokeWidth);
  if (name == QLatin1String("opacity")) {
    double opacity = 1;
    if (!number(&opacity)) return false;
    // Multiplied, not replaced: 0.5 on a group and 0.5 on its child give 0.25.
    paint->opacity *= opacity;
    return true;
  }
  if (name == QLatin1String("fill-opacity")) return number(&paint->fillOpacity);
  if (name == QLatin1String("stroke-opacity")) return number(&paint->strokeOpacity);
  if (name == QLatin1String("fill-rule")) {
    paint->fillRule = value == QLatin1String("evenodd") ? Qt::OddEvenFill : Qt::WindingFill;
    return true;
  }
  if (name == QLatin1String("stroke-linecap")) {
    paint->cap = value == QLatin1String("round")    ? Qt::RoundCap
                 : value == QLatin1String("square") ? Qt::SquareCap
                                                    : Qt::FlatCap;
    return true;
  }
  if (name == QLatin1String("stroke-linejoin")) {
    paint->join = value == QLatin1String("round")   ? Qt::RoundJoin
                  : value == QLatin1String("bevel") ? Qt::BevelJoin
                                                    : Qt::MiterJoin;
    return true;
  }
  // Geometry, names and namespaces are read by the elements themselves.
  return true;
}

bool SvgPainter::Color(QStringView value, std::optional<QColor>* color) {
  if (value == QLatin1String("none")) {
    // An empty optional makes Render leave out the fill or the stroke, and it overrides a colour
    // passed down from the parent.
    color->reset();
    return true;
  }
  QColor parsed = QColor::fromString(value);
  if (!parsed.isValid()) return Fail(QStringLiteral("bad colour %1").arg(value.toString()));
  *color = parsed;
  return true;
}

// Combines a list of transforms into one, starting from the identity that the caller passes in.
// With "translate(10,0) scale(2)" the x of 3 is first doubled to 6 and then moved to 16.
bool SvgPainter::Transform(QStringView value, QTransform* transform) {
  NumberScanner scanner(value);
  while (!scanner.AtEnd()) {
    QString name;
    while (!scanner.AtEnd() && scanner.PeekChar().isLetter()) name += scanner.TakeChar();
    if (scanner.PeekChar() != u'(') return Fail(QStringLiteral("bad transform"));
    scanner.TakeChar();
    std::vector<double> values;
    // Number fails at the closing bracket without moving past it, which ends the list and leaves
    // the bracket for the test below.
    double number = 0;
    while (scanner.Number(&number)) values.push_back(number);
    if (scanner.PeekChar() != u')') return Fail(QStringLiteral("bad transform"));
    scanner.TakeChar();
    QTransform step;
    size_t n = values.size();
    if (name == QLatin1String("translate") && (n == 1 || n == 2)) {
      step.translate(values[0], n == 2 ? values[1] : 0);
    } else if (name == QLatin1String("scale") && (n == 1 || n == 2)) {
      step.scale(values[0], n == 2 ? values[1] : values[0]);
    } else if (name == QLatin1String("rotate") && (n == 1 || n == 3)) {
      // Turning about a centre moves that centre to the origin, rotates and moves it back:
      // "rotate(90,10,10)" takes (20, 10) to (10, 20).
      if (n == 3) step.translate(values[1], values[2]);
      step.rotate(values[0]);
      if (n == 3) step.translate(-values[1], -values[2]);
    } else if (name == QLatin1String("matrix") && n == 6) {
      step = QTransform(values[0], values[1], values[2], values[3], values[4], values[5]);
    } else {
      return Fail(QStringLiteral("unsupported transform %1").arg(name));
    }
    // Transforms listed later apply first.
    *transform = step * *transform;
  }
  return true;
}

void SvgPainter::Render(const QPainterPath& path, const Paint& paint) {
  // Set afresh for each shape, so nothing is left over from the one before. The pen is scaled as
  // well: a stroke width of 2 at scale 2 covers 4 pixels.
  painter_.setTransform(paint.transform);
  if (paint.fill) {
    QColor fill = *paint.fill;
    fill.setAlphaF(static_cast<float>(fill.alphaF() * paint.fillOpacity * paint.opacity));
    painter_.fillPath(path, fill);
  }
  // The stroke comes after the fill and lies on top of it. A width of 0 must be kept out here,
  // because Qt draws a pen of width 0 as a line one pixel wide.
  if (paint.stroke && paint.strokeWidth > 0) {
    QColor stroke = *paint.stroke;
    stroke.setAlphaF(static_cast<float>(stroke.alphaF() * paint.strokeOpacity * paint.opacity));
    QPen pen(stroke, paint.strokeWidth, Qt::SolidLine, paint.cap, paint.join);
    painter_.strokePath(path, pen);
  }
}

}  // namespace

// Answers a null image on failure, never a partly drawn one. An empty size also gives a null
// image, but leaves the error text empty.
QImage RenderSvgImage(const QByteArray& document, QSize size, QString* error) {
  if (error != nullptr) error->clear();
  if (size.isEmpty()) return QImage();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Collected locally rather than in the caller's string, so that problems reported only through
  // the text are noticed even when error is null.
  QString problem;
  bool drawn = false;
  {
    // The block ends the painter before the image is handed out.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QXmlStreamReader xml(document);
    SvgPainter svg(painter, &problem);
    drawn = svg.Draw(xml, size);
  }
  if (!drawn || !problem.isEmpty()) {
    if (error != nullptr) *error = problem.isEmpty() ? QStringLiteral("unreadable image") : problem;
    return QImage();
  }
  return image;
}
