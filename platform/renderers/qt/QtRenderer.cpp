#include "platform/renderers/qt/QtRenderer.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <xcb/xcb.h>

#include "platform/renderers/qt/ControlListModel.h"
#include "platform/renderers/qt/ControlWidgets.h"
#include "platform/renderers/qt/DialogKeys.h"
#include "platform/renderers/qt/DisplayConnection.h"
#include "platform/renderers/qt/ProgramIcon.h"
#include "platform/renderers/qt/QtEventWait.h"
#include "platform/renderers/qt/QtRendererViews.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Input.h"
#include "platform/system/RunProgress.h"
#include "platform/ui/RunProgressText.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowConstants.h"

namespace {
QString FromText(const std::string& text) { return QString::fromUtf8(text); }

// Qt treats "[*]" in a window title as the place of a modification mark; doubling it shows it.
QString WindowTitle(const std::string& caption) {
  QString title = FromText(caption);
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return title;
}

// A carriage return in a message starts a new line.
QString MessageText(const char* text) {
  QString message = QString::fromUtf8(text ? text : "");
  message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  message.replace(u'\r', u'\n');
  return message;
}

}  // namespace

// ---- the renderer ----------------------------------------------------------------------------

namespace {
// Whether Qt's own connection to an X display has failed (the server ended, the network went);
// Qt notices at its next pass and ends the process. Wayland's connection has no public handle in
// this Qt, so a lost compositor is not seen before Qt sees it.
bool XConnectionBroken() {
  auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return false;
  return XDisplayLost() || xcb_connection_has_error(x11->connection()) != 0;
}
}  // namespace

QtRenderer::QtRenderer() : runningAsRoot_(geteuid() == 0), displayBroken_(XConnectionBroken) {
  XConnectionBroken();  // opens the watch while the display is there
}

QtRenderer::QtRenderer(std::unique_ptr<QApplication> application)
    : application_(std::move(application)),
      runningAsRoot_(geteuid() == 0),
      displayBroken_(XConnectionBroken) {
  XConnectionBroken();
}

QtRenderer::~QtRenderer() {
  if (displayLost_) {
    // Qt ends the process when it touches a display that has gone (closing it included), so the
    // application and its widgets are left as they are, reachable, for the process's end.
    static QApplication* kept = nullptr;
    kept = application_.release();
    (void)kept;
    for (auto& [window, view] : views_) view->widget.clear();
    return;
  }
  // Client widgets belong to their frames; drop the frames' views last.
  std::vector<const TWindow*> order;
  for (auto& [window, view] : views_) {
    if (!view->topLevel) order.push_back(window);
  }
  for (auto& [window, view] : views_) {
    if (view->topLevel) order.push_back(window);
  }
  for (const TWindow* window : order) DropView(*window);
}

QtRenderer::WindowView* QtRenderer::Find(const TWindow& window) const {
  auto found = views_.find(&window);
  return found == views_.end() ? nullptr : found->second.get();
}

const DialogFont& QtRenderer::FontOf(const DialogTemplate& dialogTemplate) {
  auto found = fonts_.find(&dialogTemplate);
  if (found != fonts_.end()) return found->second;
  // The dialog and its frame must fit the screen: on a small screen with a large scale the
  // dialog units shrink with a smaller font, the layout kept.
  const DialogMetrics margins = FrameMargins();
  const QRect available = AvailableScreen();
  const QSize room(available.width() - margins.frameLeft - margins.frameRight,
                   available.height() - margins.frameTop - margins.frameBottom);
  DialogFont font = ChooseDialogFont(dialogTemplate, *QApplication::style(), room);
  if (!font.textsFit) {
    std::fprintf(stderr, "korvelin: some texts of the dialog \"%s\" do not fit their controls\n",
                 dialogTemplate.name ? dialogTemplate.name : "");
  }
  return fonts_.emplace(&dialogTemplate, font).first->second;
}

DialogMetrics QtRenderer::FrameMargins() const {
  DialogMetrics margins;
  margins.frameLeft = margins.frameTop = margins.frameRight = margins.frameBottom = 0;
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    return margins;  // Windows there have no frame.
  }
  // The window manager's frame is known only once a window is on the screen; the style's idea of
  // a title bar and border is close to it.
  const QStyle* style = QApplication::style();
  int border = std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
  margins.frameLeft = margins.frameRight = margins.frameBottom = border;
  margins.frameTop = std::max(24, style->pixelMetric(QStyle::PM_TitleBarHeight)) + border;
  return margins;
}

DialogMetrics QtRenderer::Metrics(const DialogTemplate& dialogTemplate) {
  DialogMetrics metrics = FontOf(dialogTemplate).metrics;
  DialogMetrics margins = FrameMargins();
  metrics.frameLeft = margins.frameLeft;
  metrics.frameTop = margins.frameTop;
  metrics.frameRight = margins.frameRight;
  metrics.frameBottom = margins.frameBottom;
  return metrics;
}

QRect QtRenderer::AvailableScreen() const {
  if (availableScreen) return availableScreen();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return QRect(0, 0, 1280, 1024);
  return screen->availableGeometry();
}

Rect QtRenderer::DesktopRect() {
  const QRect available = AvailableScreen();
  return Rect{available.left(), available.top(), available.left() + available.width(),
              available.top() + available.height()};
}

void QtRenderer::WindowCreated(TWindow& window) {
  DropView(window);  // A window object that was never destroyed left its view behind.
  auto view = std::make_unique<WindowView>();
  view->window = &window;
  view->frame = dynamic_cast<TFrameWindow*>(&window);
  view->dialog = dynamic_cast<TDialog*>(&window);
  if (view->frame != nullptr) {
    CreateFrameWidget(*view);
  } else if (view->dialog != nullptr) {
    CreateDialogWidget(*view);
    BuildControls(*view);
  } else {
    return;  // A plain window has nothing to show.
  }
  view->windowDirty = true;
  anyDirty_ = true;
  views_.emplace(&window, std::move(view));
}

void QtRenderer::CreateFrameWidget(WindowView& view) {
  TFrameWindow* frame = view.frame;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (frame->Attr.Style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (frame->Attr.Style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  view.widget = new LayerWindow(nullptr, flags);
  view.topLevel = true;
  view.widget->onCloseRequest = [frame] { RequestClose(*frame); };
  if (!frame->Icon().empty()) view.widget->setWindowIcon(ProgramIcon(FromText(frame->Icon())));
}

void QtRenderer::CreateDialogWidget(WindowView& view) {
  TDialog* dialog = view.dialog;
  auto* frame = dynamic_cast<TFrameWindow*>(dialog->Parent());
  WindowView* owner = dialog->Parent() ? Find(*dialog->Parent()) : nullptr;
  view.font = &FontOf(dialog->Template());
  if (frame != nullptr && frame->Client() == dialog && owner != nullptr) {
    // The client of a frame fills the frame's client area.
    view.widget = new LayerWindow(owner->widget, Qt::Widget);
    view.widget->move(0, 0);
  } else {
    QWidget* parent = owner != nullptr ? owner->widget->window() : nullptr;
    view.widget = new LayerWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint |
                                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowCloseButtonHint);
    view.topLevel = true;
    view.widget->onCloseRequest = [dialog] { RequestClose(*dialog); };
    if (parent != nullptr) view.widget->setWindowIcon(parent->windowIcon());
  }
  view.widget->setFont(view.font->font);
  const DialogTemplate& source = dialog->Template();
  QRect client = PixelRect(RectFromPosition(0, 0, source.width, source.height),
                           view.font->metrics);
  view.widget->setFixedSize(client.size());
  InstallDialogKeys(view, owner);
  if (view.topLevel) {
    PlaceDialog(view, owner, client.size());
  } else {
    view.widget->show();  // Seen once its frame is shown.
  }
}

void QtRenderer::InstallDialogKeys(WindowView& view, WindowView* owner) {
  auto* keys = new DialogKeys(*view.dialog, applying_, view.widget);
  WindowView* raw = &view;
  keys->onInput = [this, raw] {
    for (size_t i = 0; i < raw->controls.size(); ++i) MarkDirty(*raw, i);
  };
  keys->widgetOf = [this, raw](int id) { return ControlWidget(*raw->dialog, id); };
  view.filter = keys;
  view.widget->installEventFilter(keys);
  // Keys that reach the frame itself (no control has the focus) are the client's.
  if (!view.topLevel && owner != nullptr) owner->widget->installEventFilter(keys);
}

void QtRenderer::PlaceDialog(WindowView& view, WindowView* owner, QSize size) {
  // Placed relative to the owner's client area, kept on the screen.
  const DialogTemplate& source = view.dialog->Template();
  QPoint origin(0, 0);
  if (owner != nullptr) {
    QWidget* ownerArea = owner->widget;
    if (owner->frame != nullptr && owner->frame->Client() != nullptr) {
      if (WindowView* client = Find(*owner->frame->Client())) ownerArea = client->widget;
    }
    origin = ownerArea->mapToGlobal(QPoint(0, 0));
  }
  QRect placed(origin + PixelRect(RectFromPosition(source.x, source.y, 0, 0),
                                  view.font->metrics).topLeft(),
               size);
  {
    const QRect available = AvailableScreen();
    if (owner == nullptr) placed.moveCenter(available.center());
    if (placed.right() > available.right()) placed.moveRight(available.right());
    if (placed.bottom() > available.bottom()) placed.moveBottom(available.bottom());
    if (placed.left() < available.left()) placed.moveLeft(available.left());
    if (placed.top() < available.top()) placed.moveTop(available.top());
  }
  view.widget->move(placed.topLeft());
}

void QtRenderer::ListSelectionChosen(TDialog& dialog, size_t index, int row) {
  std::span<Control> controls = dialog.Controls();
  if (index >= controls.size() || row < 0) return;
  if (controls[index].selection == row) return;  // Choosing the selected entry changes nothing.
  ChooseListEntry(dialog, controls[index].id, row);
}

void QtRenderer::MarkDirty(WindowView& view, size_t index) {
  if (index >= view.controls.size()) return;
  ControlView& shown = view.controls[index];
  if (!shown.dirty) {
    shown.dirty = true;
    view.dirty.push_back(index);
  }
  anyDirty_ = true;
}

void QtRenderer::WindowShown(TWindow& window) {
  WindowView* view = Find(window);
  if (view == nullptr) return;
  Synchronize();
  if (view->topLevel) {
    // The focus is shown from the start, not only once the user has pressed Tab.
    view->widget->setAttribute(Qt::WA_KeyboardFocusChange);
    view->widget->show();
    view->widget->raise();
    view->widget->activateWindow();
  }
}

void QtRenderer::DropView(const TWindow& window) {
  auto found = views_.find(&window);
  if (found == views_.end()) return;
  if (displayLost_) {
    // Nothing is asked of Qt any more (see ~QtRenderer).
    views_.erase(found);
    return;
  }
  std::unique_ptr<WindowView> view = std::move(found->second);
  views_.erase(found);
  // Views whose widgets belong to this one's (its client, dialogs it owns) go with it.
  if (view->widget != nullptr) {
    std::vector<const TWindow*> owned;
    for (auto& [other, otherView] : views_) {
      for (QObject* up = otherView->widget; up != nullptr; up = up->parent()) {
        if (up == view->widget) {
          owned.push_back(other);
          break;
        }
      }
    }
    for (const TWindow* other : owned) DropView(*other);
  }
  if (view->widget != nullptr) {
    ++applying_;
    view->widget->hide();
    delete view->widget;
    --applying_;
  }
}

void QtRenderer::WindowDestroyed(TWindow& window) {
  modals_.erase(std::remove(modals_.begin(), modals_.end(), &window), modals_.end());
  DropView(window);
}

void QtRenderer::WindowChanged(TWindow& window) {
  if (WindowView* view = Find(window)) {
    view->windowDirty = true;
    anyDirty_ = true;
  }
}

void QtRenderer::ApplyWindow(WindowView& view) {
  view.windowDirty = false;
  if (view.frame != nullptr) {
    TFrameWindow& frame = *view.frame;
    view.widget->setWindowTitle(WindowTitle(frame.Caption() + ProgressOfRun(frame)));
    Rect outer = frame.GetWindowRect();
    DialogMetrics margins = FrameMargins();
    QSize client(outer.Width() - margins.frameLeft - margins.frameRight,
                 outer.Height() - margins.frameTop - margins.frameBottom);
    if (TDialog* dialog = frame.Client()) {
      if (WindowView* inner = Find(*dialog)) client = inner->widget->size();
    }
    if (client.isValid() && !client.isEmpty()) {
      if (frame.Attr.Style & WS_THICKFRAME) {
        view.widget->resize(client);
      } else {
        view.widget->setFixedSize(client);
      }
    }
    view.widget->move(outer.left, outer.top);
    return;
  }
  if (view.topLevel && view.dialog != nullptr) {
    view.widget->setWindowTitle(WindowTitle(view.dialog->Caption()));
  }
}

std::string QtRenderer::ProgressOfRun(const TFrameWindow& frame) {
  // While long work runs in the main window, its caption names the path being checked; the
  // files, bytes and rate so far follow it, as on the terminal's status line.
  TApplication* application = TApplication::Current();
  if (!busy_ || application == nullptr || application->GetMainWindow() != &frame) return std::string();
  const RunProgressCounts progress = CurrentRunProgress();
  if (!progress.started) return std::string();
  const auto now = std::chrono::steady_clock::now();
  lastProgressTitle_ = now;
  return "  " + ProgressText(progress.files, progress.bytes, progressRate_.Sample(now, progress.bytes));
}

void QtRenderer::ShowProgressSoon(bool busy) {
  const bool changed = busy != busy_;
  busy_ = busy;
  if (!changed && (!busy || std::chrono::steady_clock::now() - lastProgressTitle_ < kProgressInterval)) return;
  TApplication* application = TApplication::Current();
  if (application == nullptr || application->GetMainWindow() == nullptr) return;
  if (WindowView* view = Find(*application->GetMainWindow())) {
    view->windowDirty = true;
    anyDirty_ = true;
  }
}

void QtRenderer::ControlChanged(TDialog& dialog, const Control& control) {
  WindowView* view = Find(dialog);
  if (view == nullptr) return;
  std::span<Control> controls = dialog.Controls();
  if (controls.empty()) return;
  size_t index = static_cast<size_t>(&control - controls.data());
  MarkDirty(*view, index);
}

void QtRenderer::ListInserted(TDialog& dialog, const Control& control, size_t index) {
  WindowView* view = Find(dialog);
  if (view == nullptr) return;
  size_t i = static_cast<size_t>(&control - dialog.Controls().data());
  if (i >= view->controls.size() || view->controls[i].model == nullptr) return;
  ++applying_;
  view->controls[i].model->Inserted(index);
  --applying_;
  MarkDirty(*view, i);
}

void QtRenderer::ListErased(TDialog& dialog, const Control& control, size_t index) {
  WindowView* view = Find(dialog);
  if (view == nullptr) return;
  size_t i = static_cast<size_t>(&control - dialog.Controls().data());
  if (i >= view->controls.size() || view->controls[i].model == nullptr) return;
  ++applying_;
  view->controls[i].model->Erased(index);
  --applying_;
  MarkDirty(*view, i);
}

void QtRenderer::ListCleared(TDialog& dialog, const Control& control) {
  WindowView* view = Find(dialog);
  if (view == nullptr) return;
  size_t i = static_cast<size_t>(&control - dialog.Controls().data());
  if (i >= view->controls.size() || view->controls[i].model == nullptr) return;
  ++applying_;
  view->controls[i].model->Cleared();
  view->controls[i].shownSelection = -2;
  --applying_;
  MarkDirty(*view, i);
}

void QtRenderer::Synchronize() { Show(true); }

void QtRenderer::Show(bool everything) {
  if (!anyDirty_ || displayLost_) return;
  anyDirty_ = false;
  ++applying_;
  for (auto& [window, view] : views_) {
    if (view->windowDirty) ApplyWindow(*view);
    if (view->dialog == nullptr) continue;
    // Applying may mark more controls (a focus move); take the list as it is now.
    std::vector<size_t> dirty;
    dirty.swap(view->dirty);
    for (size_t index : dirty) {
      if (index >= view->controls.size()) continue;
      if (!ApplyControl(*view, index, everything)) MarkDirty(*view, index);
    }
    // Hiding the focused widget moves Qt's focus on by itself; the layer's focus holds.
    if (!dirty.empty()) ApplyFocus(*view);
  }
  --applying_;
  // The client of a frame may have changed the frame's size.
  for (auto& [window, view] : views_) {
    if (view->windowDirty) ApplyWindow(*view);
  }
}

void QtRenderer::ApplyFocus(WindowView& view) {
  // A dialog with a keyboard order starts at its first stop, as dialogs start at their first
  // tab stop, rather than wherever Qt's own focus chain begins (an invisible button).
  if (view.dialog->FocusedItem() == 0) {
    if (int first = FirstKeyboardStop(*view.dialog)) view.dialog->SetFocusItem(first);
  }
  const Control* focused = view.dialog->FindControl(view.dialog->FocusedItem());
  if (focused == nullptr || !focused->visible || !focused->enabled) return;
  QWidget* widget = view.controls[static_cast<size_t>(focused - view.dialog->Controls().data())].widget;
  if (widget->focusPolicy() != Qt::NoFocus && !widget->hasFocus()) {
    // As from the keyboard, so that the focus is drawn.
    widget->setFocus(Qt::TabFocusReason);
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  }
}

QWidget* QtRenderer::WindowWidget(const TWindow& window) const {
  WindowView* view = Find(window);
  return view ? view->widget : nullptr;
}

QWidget* QtRenderer::ControlWidget(const TDialog& dialog, int id) const {
  WindowView* view = Find(dialog);
  if (view == nullptr) return nullptr;
  std::span<const Control> controls = dialog.Controls();
  for (size_t i = 0; i < controls.size() && i < view->controls.size(); ++i) {
    if (controls[i].id == id) return view->controls[i].widget;
  }
  return nullptr;
}

bool QtRenderer::DisplayGone() {
  if (displayLost_) return true;
  if (!displayBroken_ || !displayBroken_()) return false;
  displayLost_ = true;
  // Ends the run (and then the program) as a hang-up does: the stop as Abort makes it, the end
  // of run with its statistics, and the exit status of a stop by a signal.
  std::fprintf(stderr, "korvelin: the connection to the display was lost; stopping as on SIGHUP\n");
  kill(getpid(), SIGHUP);
  return true;
}

void QtRenderer::EventPass(QEventLoop::ProcessEventsFlags flags) {
  if (DisplayGone()) return;
  Show(false);
  QCoreApplication::processEvents(flags);
  Show(false);
  ++eventPasses_;
  lastPass_ = std::chrono::steady_clock::now();
}

void QtRenderer::Repaint(TWindow&) {
  ShowProgressSoon(true);
  // A repaint at once paints everything that changed, but not more often than the pass rate:
  // the run asks for one after every entry.
  if (std::chrono::steady_clock::now() - lastPass_ < kPassInterval) return;
  EventPass(QEventLoop::ExcludeUserInputEvents);
}

void QtRenderer::ModalBegins(TDialog& dialog) {
  modals_.push_back(&dialog);
  if (WindowView* view = Find(dialog); view && view->topLevel) {
    view->widget->setWindowModality(view->widget->parentWidget() ? Qt::WindowModal
                                                                  : Qt::ApplicationModal);
  }
}

void QtRenderer::ModalEnds(TDialog& dialog) {
  modals_.erase(std::remove(modals_.begin(), modals_.end(), &dialog), modals_.end());
}

void QtRenderer::DeliverInput(TApplication& application, bool wait) {
  if (!wait) {
    ShowProgressSoon(true);
    // A pump inside long work: cheap until the next pass is due.
    if (std::chrono::steady_clock::now() - lastPass_ < kPassInterval) return;
    EventPass(QEventLoop::AllEvents);
    return;
  }
  wait_.Begin(application);
  if (DisplayGone()) {
    QtEventWait::WithoutDisplay(application);
    return;
  }
  // Before the loop waits, everything is shown; the caption without a run's progress.
  ShowProgressSoon(false);
  Synchronize();
  EventPass(QEventLoop::AllEvents);
  if (onWait) {
    onWait(application);
    if (application.PendingMessages() > 0 || !MainWindowAlive(application)) return;
  }
  eventPasses_ += wait_.Sleep(application, [this] {
    Synchronize();
    return !DisplayGone();
  });
  Synchronize();
  lastPass_ = std::chrono::steady_clock::now();
}

void QtRenderer::AwaitInput(TApplication& application, int timeoutMs) {
  ShowProgressSoon(true);
  wait_.Begin(application);
  if (DisplayGone()) {
    application.WaitForWakeup(timeoutMs);
    return;
  }
  // Long work waits here often: what changed is shown at the rate of its pumps, not at every wait.
  if (std::chrono::steady_clock::now() - lastPass_ >= kPassInterval) EventPass(QEventLoop::AllEvents);
  eventPasses_ += wait_.Sleep(application, [this] { return !DisplayGone(); }, timeoutMs);
}

void QtRenderer::ShowMessageBox(TWindow* owner, const char* text, const char* title) {
  messageBoxes_.emplace_back(title ? title : "", text ? text : "");
  Synchronize();
  if (answerMessageBoxes_ || DisplayGone()) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    return;
  }
  QWidget* parent = MessageBoxParent(owner);
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title ? title : ""), MessageText(text),
                  QMessageBox::Ok, parent);
  box.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  box.exec();
  lastPass_ = std::chrono::steady_clock::now();
}

QWidget* QtRenderer::MessageBoxParent(TWindow* owner) const {
  if (owner != nullptr) {
    if (WindowView* view = Find(*owner)) return view->widget->window();
  }
  if (TDialog* modal = ActiveModal()) {
    if (WindowView* view = Find(*modal)) return view->widget;
  }
  if (TApplication* application = TApplication::Current()) {
    if (TFrameWindow* main = application->GetMainWindow()) {
      if (WindowView* view = Find(*main)) return view->widget;
    }
  }
  return nullptr;
}

bool QtRenderer::AskYesNo(TWindow* owner, const char* text, const char* title) {
  messageBoxes_.emplace_back(title ? title : "", text ? text : "");
  Synchronize();
  if (onQuestion) return onQuestion(text ? text : "");
  if (answerMessageBoxes_ || DisplayGone()) {
    std::fprintf(stderr, "%s: %s Yes\n", title ? title : "", text ? text : "");
    return true;
  }
  QWidget* parent = MessageBoxParent(owner);
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(title ? title : ""), MessageText(text),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  box.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  const int answer = box.exec();
  lastPass_ = std::chrono::steady_clock::now();
  return answer == QMessageBox::Yes;
}
