/*
 * Drives the running program through a list of steps given as text, then saves a picture of its
 * window. The text is parsed completely before anything is installed; after that the renderer's
 * onWait callback does the work, one step per call. When the steps are used up, the next call
 * draws the shown window under a painted caption bar, writes it as a PNG and destroys the main
 * window. The parsed steps and the position in them are held by shared pointers, so they outlive
 * the installing call.
 */
#include "platform/renderers/qt/ScreenshotScript.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/renderers/qt/QtRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace {
// Click and Choose use id, Choose also index, Mnemonic letter; Enter and Escape need none of them.
struct Step {
  enum class Kind { Click, Choose, Enter, Escape, Mnemonic } kind;
  int id = 0;
  int index = 0;
  char letter = 0;
};

// The whole text must be one decimal number: "12" gives 12, while "12x" fails because strtol stops
// at the x. On failure the value stays as it was.
bool ParseNumber(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return false;
  *value = static_cast<int>(number);
  return true;
}

// Reads steps such as "click:5;choose:7:2;alt:f;enter". The first bad item ends the parsing with
// its text in the error; steps read before it stay in the vector.
bool ParseSteps(const std::string& text, std::vector<Step>* steps, std::string* error) {
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ';')) {
    // Allows a trailing or doubled semicolon, and ensures that parts[0] exists below.
    if (item.empty()) continue;
    std::vector<std::string> parts;
    std::stringstream fields(item);
    std::string part;
    while (std::getline(fields, part, ':')) parts.push_back(part);
    Step step{Step::Kind::Enter};
    bool ok = false;
    if (parts[0] == "click" && parts.size() == 2) {
      step.kind = Step::Kind::Click;
      ok = ParseNumber(parts[1], &step.id);
    } else if (parts[0] == "choose" && parts.size() == 3) {
      step.kind = Step::Kind::Choose;
      ok = ParseNumber(parts[1], &step.id) && ParseNumber(parts[2], &step.index);
    } else if (parts[0] == "enter" && parts.size() == 1) {
      ok = true;
    } else if (parts[0] == "escape" && parts.size() == 1) {
      step.kind = Step::Kind::Escape;
      ok = true;
    } else if (parts[0] == "alt" && parts.size() == 2 && parts[1].size() == 1) {
      step.kind = Step::Kind::Mnemonic;
      step.letter = parts[1][0];
      ok = true;
    }
    if (!ok) {
      *error = "cannot read the step \"" + item + "\"";
      return false;
    }
    steps->push_back(step);
  }
  return true;
}

// The window as a window manager would show it: a caption bar with icon and caption above it.
QImage WithCaption(const QPixmap& content, const QString& caption, const QIcon& icon) {
  QFont font = QApplication::font();
  font.setBold(true);
  QFontMetrics fm(font);
  const int bar = fm.height() + 10;
  // Drawn in the window's own pixels: at a scale of 1.5 the picture is 1.5 times its size.
  const qreal scale = content.devicePixelRatio();
  const QSize size = content.deviceIndependentSize().toSize();
  // One pixel of frame remains at the left, right and bottom. Content of 400 by 300 under a bar of
  // 26 makes 402 by 327, or 804 by 654 device pixels at a scale of 2.
  QImage image(QSize(size.width() + 2, size.height() + bar + 1) * scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(QColor(0x2b, 0x3a, 0x4a));
  QPainter painter(&image);
  const int iconSide = std::min(16, bar - 4);
  if (!icon.isNull()) {
    painter.drawPixmap(6, (bar - iconSide) / 2, icon.pixmap(iconSide, iconSide));
  }
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The caption starts 6 pixels after the icon, which itself starts at 6, and keeps that place
  // when there is no icon.
  painter.drawText(QRect(12 + iconSide, 0, size.width() - 20 - iconSide, bar),
                   Qt::AlignVCenter | Qt::AlignLeft, caption);
  painter.drawPixmap(1, bar, content);
  return image;
}

void Perform(const Step& step, TDialog& target) {
  switch (step.kind) {
    case Step::Kind::Click:
      ClickControl(target, step.id);
      break;
    case Step::Kind::Choose:
      ChooseListEntry(target, step.id, step.index);
      break;
    case Step::Kind::Enter:
      PressEnter(target);
      break;
    case Step::Kind::Escape:
      PressEscape(target);
      break;
    case Step::Kind::Mnemonic:
      PressMnemonic(target, step.letter);
      break;
  }
}
}  // namespace

bool InstallScreenshotScript(QtRenderer& renderer, const std::string& imagePath,
                             const std::string& steps, std::string* error) {
  auto script = std::make_shared<std::vector<Step>>();
  if (!ParseSteps(steps, script.get(), error)) return false;
  auto next = std::make_shared<size_t>(0);
  renderer.SetAnswerMessageBoxes(true);
  renderer.onWait = [&renderer, script, next, imagePath](TApplication& application) {
    TFrameWindow* main = application.GetMainWindow();
    // No step is used up until the main window exists.
    if (main == nullptr || !main->IsWindow()) return;
    TDialog* modal = renderer.ActiveModal();
    // Chosen anew on each call, since a step may open or close a dialog.
    TDialog* target = modal != nullptr ? modal : main->Client();
    if (*next < script->size()) {
      // The position moves on before the step runs, so a wait entered from within the step
      // continues with the following one. Without a target the step is kept for the next call.
      if (target != nullptr) Perform((*script)[(*next)++], *target);
      return;
    }
    // Let the widgets lay themselves out before they are drawn.
    for (int pass = 0; pass < 3; ++pass) {
      renderer.Synchronize();
      QCoreApplication::processEvents();
    }
    TWindow& shown = modal != nullptr ? static_cast<TWindow&>(*modal) : *main;
    if (QWidget* widget = renderer.WindowWidget(shown)) {
      QWidget* window = widget->window();
      QImage image = WithCaption(window->grab(), window->windowTitle(), window->windowIcon());
      if (!image.save(QString::fromStdString(imagePath), "PNG")) {
        std::fprintf(stderr, "korvelin: cannot write %s\n", imagePath.c_str());
      }
    }
    // Also reached when the picture could not be written; that failure is reported only on stderr.
    main->Destroy();
  };
  return true;
}
