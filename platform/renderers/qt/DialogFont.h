#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Renderer.h"

class QStyle;

/// The font a dialog is drawn with and the dialog units it defines.
struct DialogFont {
  QFont font;              ///< the texts of the controls
  DialogMetrics metrics;   ///< dialog units (from the same font unless no size of it fitted)
  bool textsFit = false;   ///< every text of the template fits its control
};

/// Dialog units of a font: a quarter of the average width of the letters A to Z and a to z
/// (rounded to whole pixels) and an eighth of the character height.
DialogMetrics MetricsOfFont(const QFont& font);

/// Chooses the font of a template: the platform's sans-serif at the template's point size, or the
/// nearest size at which every text of the template fits its control. When no size fits with its
/// own dialog units, the units of the template's size are kept and the texts are drawn in the
/// largest smaller size that fits them.
///
/// When room is given (the screen's available area less the window's frame) and the dialog
/// drawn so would not fit it, a smaller font is taken, with its own dialog units, so that the
/// whole dialog fits with its layout kept: the largest size whose dialog fits and whose texts
/// fit their controls, or else the largest whose dialog fits, with its texts drawn in the
/// largest size that fits them.
DialogFont ChooseDialogFont(const DialogTemplate& dialogTemplate, const QStyle& style,
                            QSize room = QSize());

/// The size in pixels of a template's client area drawn with metrics.
QSize DialogPixelSize(const DialogTemplate& dialogTemplate, const DialogMetrics& metrics);

/// A placement in dialog units as pixels of the dialog's client area.
QRect PixelRect(const Rect& placement, const DialogMetrics& metrics);

/// The text a control shows: "&" marks a mnemonic and "&&" stands for one "&".
QString DisplayText(const QString& text);

/// Room (width, height) that the text of a control of this kind needs in the given font, with
/// the width available for wrapping static texts.
QSize TextRoom(ControlKind kind, unsigned style, const QString& text, const QFontMetrics& fm,
               const QStyle& qtStyle, int availableWidth);

/// Whether the text fits a control rectangle of that size.
bool TextFits(ControlKind kind, unsigned style, const QString& text, const QFontMetrics& fm,
              const QStyle& qtStyle, QSize controlSize);
