// What the user can take from a result list: the entry's text, the real path of the file it is
// about, and that file's folder shown in the file manager; and the notification at a run's end.

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "platform/renderers/qt/QtRenderer.h"
#include "platform/renderers/qt/QtRendererViews.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace {
void ToClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// Entries are UTF-8; a real path is the file system's bytes, decoded as the file system names
// are (QFile::decodeName), so that the copy names the same file.
QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
}  // namespace

void QtRenderer::CopySelectedEntry(const TDialog& dialog, size_t index) {
  const Control& control = dialog.Controls()[index];
  if (control.selection < 0 || static_cast<size_t>(control.selection) >= control.entries.Size()) {
    return;
  }
  ToClipboard(QString::fromUtf8(control.entries.At(static_cast<size_t>(control.selection))));
}

void QtRenderer::ShowEntryMenu(WindowView& view, size_t index, int row,
                               const QPoint& globalPosition) {
  TDialog& dialog = *view.dialog;
  const Control& control = dialog.Controls()[index];
  // A right click on an entry selects it first, so that the menu acts on what it points at.
  if (row >= 0 && row != control.selection) {
    ChooseListEntry(dialog, control.id, row);
    MarkDirty(view, index);
    Synchronize();
  }
  if (control.selection < 0 || static_cast<size_t>(control.selection) >= control.entries.Size()) {
    return;
  }
  const size_t selected = static_cast<size_t>(control.selection);
  const QString text = QString::fromUtf8(control.entries.At(selected));
  const std::string& realPath = control.entries.FilePath(selected);

  QMenu menu(view.controls[index].widget);
  QAction* copy = menu.addAction(QStringLiteral("Copy"), [text] { ToClipboard(text); });
  copy->setShortcut(QKeySequence::Copy);
  if (!realPath.empty()) {
    const QString path = PathText(realPath);
    menu.addAction(QStringLiteral("Copy Path"), [path] { ToClipboard(path); });
    if (!runningAsRoot_) {
      menu.addAction(QStringLiteral("Open Containing Folder"), [this, path] {
        if (showInFileManager) showInFileManager(path);
      });
    }
  }
  if (onEntryMenu) {
    onEntryMenu(menu);
  } else {
    menu.exec(globalPosition);
  }
}

void QtRenderer::NotifyIfInactive(TWindow* owner, const char* summary, const char* body) {
  QWidget* window = nullptr;
  if (owner != nullptr) {
    if (WindowView* view = Find(*owner)) window = view->widget->window();
  }
  if (window != nullptr && window->isActiveWindow()) return;
  if (sendNotification) {
    sendNotification(QString::fromUtf8(summary ? summary : ""), QString::fromUtf8(body ? body : ""));
  }
}
