/*
 * Picks the font size at which a dialog template's texts fit their controls, and converts the
 * template's dialog units to pixels. ChooseDialogFont tries sizes in turn: each gives a font, the
 * font gives units through MetricsOfFont, the units give control rectangles through PixelRect, and
 * TextFits measures each text against its rectangle. Once a size passes, or none does, the room on
 * the screen is checked, and ChooseFontForRoom searches downwards if the dialog is too large. Font
 * and units travel separately, so ShrinkTextsToFit can make the texts smaller while the layout
 * stays.
 */
#include "platform/renderers/qt/DialogFont.h"

#include <QStyle>

#include <cmath>
#include <vector>

namespace {
// Point sizes. The steps are quarters, which a double holds exactly, so repeated steps from a size
// like 8 land on the limits without drift.
constexpr double kSizeStep = 0.25;
constexpr double kSmallestSize = 5.0;
constexpr double kLargestSize = 12.0;

QFont SansSerif(double points) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  return font;
}

// Sizes by nearness to the wanted one; of two equally near, the larger first.
std::vector<double> CandidateSizes(double wanted) {
  // The wanted size is tried even outside the limits. From 8 the order is 8, 8.25, 7.75, 8.5 and
  // so on; below 5 nothing is added, and the larger sizes go on to 12.
  std::vector<double> sizes{wanted};
  for (int step = 1;; ++step) {
    double above = wanted + step * kSizeStep;
    double below = wanted - step * kSizeStep;
    if (above > kLargestSize && below < kSmallestSize) break;
    if (above <= kLargestSize) sizes.push_back(above);
    if (below >= kSmallestSize) sizes.push_back(below);
  }
  return sizes;
}

// The font and the metrics need not belong together: the rectangles come from metrics, the text
// widths from font. Controls without text are skipped, and one text that does not fit rejects the
// size.
bool TemplateFits(const DialogTemplate& dialogTemplate, const QFont& font,
                  const DialogMetrics& metrics, const QStyle& style) {
  QFontMetrics fm(font);
  for (const ControlTemplate& control : dialogTemplate.controls) {
    if (control.text == nullptr || control.text[0] == '\0') continue;
    QRect rect = PixelRect(RectFromPosition(control.x, control.y, control.width, control.height),
                           metrics);
    if (!TextFits(control.kind, control.style, QString::fromUtf8(control.text), fm, style,
                  rect.size())) {
      return false;
    }
  }
  return true;
}
}  // namespace

DialogMetrics MetricsOfFont(const QFont& font) {
  QFontMetrics fm(font);
  DialogMetrics metrics;
  int letters = fm.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Integer rounding of letters / 52 to the nearest pixel: 338 pixels for the 52 letters give 13,
  // then 14 / 2 = 7 for an average of 6.5. The lower bound of 1 keeps the units from collapsing to
  // nothing.
  metrics.averageCharWidth = std::max(1, (letters / 26 + 1) / 2);
  metrics.charHeight = std::max(1, fm.height());
  return metrics;
}

namespace {
// Keeps the units of chosen and draws the texts in the largest size below below that fits
// them, when there is one.
void ShrinkTextsToFit(const DialogTemplate& dialogTemplate, const QStyle& style, double below,
                      DialogFont* chosen) {
  // Starts one step under below, which the caller has already tried. When no size fits, chosen is
  // left as it was, with textsFit still false.
  for (double size = below - kSizeStep; size >= kSmallestSize; size -= kSizeStep) {
    QFont font = SansSerif(size);
    if (TemplateFits(dialogTemplate, font, chosen->metrics, style)) {
      chosen->font = font;
      chosen->textsFit = true;
      return;
    }
  }
}

bool DialogFitsRoom(const DialogTemplate& dialogTemplate, const DialogMetrics& metrics, QSize room) {
  // A default QSize is invalid and means no limit; a size of 0 by 0 is valid and does limit.
  if (!room.isValid()) return true;
  const QSize size = DialogPixelSize(dialogTemplate, metrics);
  return size.width() <= room.width() && size.height() <= room.height();
}

// The font for a room the dialog at its own size does not fit: the largest smaller size that
// fits the room, its texts fitting if any size does.
DialogFont ChooseFontForRoom(const DialogTemplate& dialogTemplate, const QStyle& style, double from,
                             QSize room) {
  std::vector<double> fitting;
  // Collects from large to small, so the front of fitting is the largest size whose dialog fits
  // the room.
  for (double size = from - kSizeStep; size >= kSmallestSize; size -= kSizeStep) {
    if (DialogFitsRoom(dialogTemplate, MetricsOfFont(SansSerif(size)), room)) fitting.push_back(size);
  }
  if (fitting.empty()) {
    // Not even the smallest font fits: its units are cut to the room, the texts drawn in it.
    DialogFont smallest{SansSerif(kSmallestSize), MetricsOfFont(SansSerif(kSmallestSize)), false};
    DialogMetrics& units = smallest.metrics;
    // Turns the unit conversion round: a room 300 pixels wide and a template 400 units wide give
    // 300 * 4 / 400 = 3, and 400 units then take 300 pixels. The inner bound avoids a division by
    // zero, the outer one keeps at least one pixel per unit.
    units.averageCharWidth = std::max(1, std::min(units.averageCharWidth, room.width() * 4 / std::max(1, dialogTemplate.width)));
    units.charHeight = std::max(1, std::min(units.charHeight, room.height() * 8 / std::max(1, dialogTemplate.height)));
    // The units may have shrunk while the font did not, so the texts are measured again.
    smallest.textsFit = TemplateFits(dialogTemplate, smallest.font, units, style);
    return smallest;
  }
  for (double size : fitting) {
    QFont font = SansSerif(size);
    DialogMetrics metrics = MetricsOfFont(font);
    if (TemplateFits(dialogTemplate, font, metrics, style)) return DialogFont{font, metrics, true};
  }
  // No size fits both room and texts: the layout keeps the largest units that fit the room, and
  // only the texts shrink further.
  DialogFont chosen{SansSerif(fitting.front()), MetricsOfFont(SansSerif(fitting.front())), false};
  ShrinkTextsToFit(dialogTemplate, style, fitting.front(), &chosen);
  return chosen;
}
}  // namespace

QSize DialogPixelSize(const DialogTemplate& dialogTemplate, const DialogMetrics& metrics) {
  return PixelRect(RectFromPosition(0, 0, dialogTemplate.width, dialogTemplate.height), metrics).size();
}

DialogFont ChooseDialogFont(const DialogTemplate& dialogTemplate, const QStyle& style, QSize room) {
  // A template without a point size counts as 8 points.
  double wanted = dialogTemplate.fontPoints > 0 ? dialogTemplate.fontPoints : 8;
  std::vector<double> sizes = CandidateSizes(wanted);
  for (double size : sizes) {
    QFont font = SansSerif(size);
    DialogMetrics metrics = MetricsOfFont(font);
    if (!TemplateFits(dialogTemplate, font, metrics, style)) continue;
    if (DialogFitsRoom(dialogTemplate, metrics, room)) return DialogFont{font, metrics, true};
    // The first size whose texts fit settles the search. If its dialog is too large for the room,
    // only sizes below it are considered, not the remaining candidates.
    return ChooseFontForRoom(dialogTemplate, style, size, room);
  }
  DialogFont chosen{SansSerif(wanted), MetricsOfFont(SansSerif(wanted)), false};
  if (!DialogFitsRoom(dialogTemplate, chosen.metrics, room)) {
    return ChooseFontForRoom(dialogTemplate, style, wanted, room);
  }
  ShrinkTextsToFit(dialogTemplate, style, wanted, &chosen);
  return chosen;
}

QRect PixelRect(const Rect& placement, const DialogMetrics& metrics) {
  // Each edge is converted by itself, not the width and height, so controls that share an edge in
  // units share it in pixels too. Reversed edges give an empty size instead of a negative one.
  int left = DialogUnitsToPixelsX(placement.left, metrics);
  int top = DialogUnitsToPixelsY(placement.top, metrics);
  int right = DialogUnitsToPixelsX(placement.right, metrics);
  int bottom = DialogUnitsToPixelsY(placement.bottom, metrics);
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QString DisplayText(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the marker and copies what follows unseen, so "&File" gives "File" and "A&&B" gives
    // "A&B". A lone "&" at the end has nothing to mark and is kept.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

QSize TextRoom(ControlKind kind, unsigned style, const QString& text, const QFontMetrics& fm,
               const QStyle& qtStyle, int availableWidth) {
  const QString shown = DisplayText(text);
  const int lineWidth = fm.horizontalAdvance(shown);
  switch (kind) {
    case ControlKind::StaticText: {
      if (style & kStyleNoWrap) return QSize(lineWidth, fm.height());
      // Word wrapping within the width; a word longer than the width needs more width.
      QRect bounds = fm.boundingRect(QRect(0, 0, std::max(1, availableWidth), 100000),
                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
      // At least one line high, even when the bounds are lower.
      return QSize(bounds.width(), std::max(bounds.height(), fm.height()));
    }
    case ControlKind::PushButton: {
      // The frame counts on both sides, plus two pixels: a 40 pixel text with a frame of 1 needs
      // 44.
      int frame = qtStyle.pixelMetric(QStyle::PM_DefaultFrameWidth);
      return QSize(lineWidth + 2 * frame + 2, fm.height());
    }
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox: {
      int indicator = qtStyle.pixelMetric(QStyle::PM_IndicatorWidth) +
                      qtStyle.pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
      return QSize(indicator + lineWidth + 1,
                   std::max(fm.height(), qtStyle.pixelMetric(QStyle::PM_IndicatorHeight)));
    }
    case ControlKind::AutoRadioButton: {
      int indicator = qtStyle.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                      qtStyle.pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
      return QSize(indicator + lineWidth + 1,
                   std::max(fm.height(), qtStyle.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight)));
    }
    default:
      return QSize(0, 0);  // No text of its own is shown.
  }
}

bool TextFits(ControlKind kind, unsigned style, const QString& text, const QFontMetrics& fm,
              const QStyle& qtStyle, QSize controlSize) {
  // Wrapped static text mostly fails by height, but a single word wider than the control fails by
  // width.
  QSize room = TextRoom(kind, style, text, fm, qtStyle, controlSize.width());
  return room.width() <= controlSize.width() && room.height() <= controlSize.height();
}
