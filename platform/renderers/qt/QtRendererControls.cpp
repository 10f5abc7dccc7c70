// The renderer's widgets for the controls of a dialog: one creator and one updater per kind.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyle>

#include "platform/renderers/qt/ControlListModel.h"
#include "platform/renderers/qt/ControlWidgets.h"
#include "platform/renderers/qt/DialogKeys.h"
#include "platform/renderers/qt/LayerListView.h"
#include "platform/renderers/qt/ProgramIcon.h"
#include "platform/renderers/qt/QtRenderer.h"
#include "platform/renderers/qt/QtRendererViews.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"

namespace {
QString FromText(const std::string& text) { return QString::fromUtf8(text); }

// Decides both how a button takes the focus and whether ApplyButton gives it a check mark. Push
// buttons and owner-drawn buttons are not checkable.
bool IsCheckable(ControlKind kind) {
  return kind == ControlKind::CheckBox || kind == ControlKind::AutoCheckBox ||
         kind == ControlKind::AutoRadioButton;
}

// The later test wins: a style that passes both gives centred text, and one that passes neither
// gives left-aligned text.
Qt::Alignment StaticAlignment(unsigned style) {
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (style & kStyleAlignRight) horizontal = Qt::AlignRight;
  if (style & kStyleAlignCenter) horizontal = Qt::AlignHCenter;
  return horizontal | Qt::AlignTop;
}

// A template without a keyboard order answers false for every id, which leaves the choice in
// FocusPolicyOf to the control's kind and style.
bool InKeyboardOrder(const DialogTemplate& source, int id) {
  for (const KeyboardGroup& group : source.keyboardOrder) {
    for (int member : group) {
      if (member == id) return true;
    }
  }
  return false;
}

// Tab stops take the focus from the keyboard and the mouse, other input controls only from the
// mouse; texts, icons and the owner-drawn click targets never. A template's keyboard order
// makes every control it names a stop (an owner-drawn button then takes the keyboard's focus).
Qt::FocusPolicy FocusPolicyOf(const DialogTemplate& source, const Control& control) {
  // Tested first, so being named in the keyboard order outweighs the control's kind and a missing
  // tab stop style. An owner-drawn button gets TabFocus: Tab reaches it, but a click leaves the
  // focus where it was.
  if (InKeyboardOrder(source, control.id)) {
    return control.kind == ControlKind::OwnerDrawButton ? Qt::TabFocus : Qt::StrongFocus;
  }
  const bool focusable = control.kind == ControlKind::PushButton || IsCheckable(control.kind) ||
                         control.IsList() || control.kind == ControlKind::OwnerDrawButton;
  if (!focusable) return Qt::NoFocus;
  if (control.style & kStyleTabStop) return Qt::StrongFocus;
  if (control.kind == ControlKind::OwnerDrawButton) return Qt::NoFocus;
  return Qt::ClickFocus;
}
}  // namespace

void QtRenderer::BuildControls(WindowView& view) {
  std::span<Control> controls = view.dialog->Controls();
  view.controls.assign(controls.size(), ControlView{});
  for (size_t i = 0; i < controls.size(); ++i) {
    QWidget* widget = NewControlWidget(view, i);
    widget->setProperty(kControlIndexProperty, QVariant::fromValue<qulonglong>(i));
    widget->installEventFilter(view.filter);
    widget->setFocusPolicy(FocusPolicyOf(view.dialog->Template(), controls[i]));
    if (const char* name = AccessibleNameOf(view.dialog->Template(), controls[i].id)) {
      widget->setAccessibleName(QString::fromUtf8(name));
    }
    widget->setVisible(false);
    view.controls[i].widget = widget;
    MarkDirty(view, i);
  }
  // Template order is the tab order (the order of creation) and the stacking order from the top:
  // the first control lies above the others.
  for (ControlView& shown : view.controls) shown.widget->lower();
}

QWidget* QtRenderer::NewControlWidget(WindowView& view, size_t index) {
  switch (view.dialog->Controls()[index].kind) {
    case ControlKind::PushButton:
      return NewPushButton(view, index);
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox:
    case ControlKind::AutoRadioButton:
      return NewMarkButton(view, index);
    case ControlKind::OwnerDrawButton:
      return NewOwnerDrawButton(view, index);
    case ControlKind::StaticText:
      return NewStaticText(view, index);
    case ControlKind::Icon:
      return NewIcon(view);
    case ControlKind::ListBox:
      return NewListBox(view, index);
    case ControlKind::DropDownList:
      return NewDropDownList(view, index);
  }
  // A kind outside the cases still gets a widget, since BuildControls uses the result without a
  // null test.
  return NewStaticText(view, index);
}

QWidget* QtRenderer::NewPushButton(WindowView& view, size_t index) {
  auto* button = new QPushButton(view.widget);
  // Qt makes push buttons inside a QDialog auto-default, which would let Enter press one of them
  // without the layer being asked.
  button->setAutoDefault(false);
  TDialog* target = view.dialog;
  // The button is the connection's context, so the handler goes away with it. The dialog is held
  // by a plain pointer and must outlive the button.
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [target, id = target->Controls()[index].id] { ClickControl(*target, id); });
  return button;
}

QWidget* QtRenderer::NewMarkButton(WindowView& view, size_t index) {
  QAbstractButton* button = nullptr;
  if (view.dialog->Controls()[index].kind == ControlKind::AutoRadioButton) {
    // Auto-exclusive, so that a screen reader announces a radio button; the layer alone
    // checks and unchecks it (see ApplyButton).
    auto* radio = new LayerRadioButton(view.widget);
    radio->setAutoExclusive(true);
    button = radio;
  } else {
    button = new LayerCheckBox(view.widget);
  }
  WindowView* raw = &view;
  QObject::connect(button, &QAbstractButton::clicked, button, [this, raw, index] {
    ClickControl(*raw->dialog, raw->dialog->Controls()[index].id);
    MarkDirty(*raw, index);
  });
  return button;
}

QWidget* QtRenderer::NewOwnerDrawButton(WindowView& view, size_t index) {
  auto* button = new InvisibleButton(view.widget);
  TDialog* target = view.dialog;
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [target, id = target->Controls()[index].id] { ClickControl(*target, id); });
  return button;
}

QWidget* QtRenderer::NewStaticText(WindowView& view, size_t index) {
  const Control& control = view.dialog->Controls()[index];
  auto* label = new QLabel(view.widget);
  // QLabel otherwise guesses the format and would render a text that looks like markup as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(StaticAlignment(control.style));
  label->setWordWrap((control.style & kStyleNoWrap) == 0);
  label->setMargin(0);
  // Static texts let clicks through to whatever lies beneath, as the template expects where
  // a text overlaps a button.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QWidget* QtRenderer::NewIcon(WindowView& view) {
  auto* label = new QLabel(view.widget);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QWidget* QtRenderer::NewListBox(WindowView& view, size_t index) {
  const Control& control = view.dialog->Controls()[index];
  auto* list = new LayerListView(view.widget);
  list->SetChoosesOnKeys((control.style & kStyleNotify) && !(control.style & kStyleCopyable),
                         (control.style & kStyleDeleteChooses) != 0);
  ControlView& shown = view.controls[index];
  shown.model = new ControlListModel(control, list);
  list->setModel(shown.model);
  list->setUniformItemSizes(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setTextElideMode(Qt::ElideNone);
  list->setWordWrap(false);
  // No horizontal extent is ever set, so wide entries are cut off at the right edge.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy((control.style & kStyleVerticalScroll)
                                       ? Qt::ScrollBarAsNeeded
                                       : Qt::ScrollBarAlwaysOff);
  if ((control.style & kStyleBorder) == 0) list->setFrameShape(QFrame::NoFrame);
  WindowView* raw = &view;
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                   [this, raw, index](const QItemSelection& selected, const QItemSelection&) {
                     if (applying_ > 0) return;
                     int row = selected.indexes().isEmpty() ? -1
                                                            : selected.indexes().first().row();
                     ListSelectionChosen(*raw->dialog, index, row);
                     MarkDirty(*raw, index);
                   });
  list->onKeyChoice = [this, raw, index](int row) {
    ListSelectionChosen(*raw->dialog, index, row);
    MarkDirty(*raw, index);
  };
  if (list->ChoosesOnKeys()) {
    list->onEntryPress = [this, raw, index](int row, bool secondOfDouble) {
      PressListEntry(*raw->dialog, raw->dialog->Controls()[index].id, row, secondOfDouble);
      MarkDirty(*raw, index);
    };
    list->typeAhead = [raw, index](int from, const std::string& typed) {
      return TypeAheadEntry(*raw->dialog, raw->dialog->Controls()[index].id, from, typed);
    };
  }
  if (control.style & kStyleCopyable) {
    list->onCopy = [this, raw, index] { CopySelectedEntry(*raw->dialog, index); };
    list->onContextMenu = [this, raw, index](int row, const QPoint& at) {
      ShowEntryMenu(*raw, index, row, at);
    };
  }
  return list;
}

QWidget* QtRenderer::NewDropDownList(WindowView& view, size_t index) {
  auto* combo = new QComboBox(view.widget);
  ControlView& shown = view.controls[index];
  shown.model = new ControlListModel(view.dialog->Controls()[index], combo);
  combo->setModel(shown.model);
  if (auto* popup = qobject_cast<QListView*>(combo->view())) popup->setUniformItemSizes(true);
  shown.closedHeight = combo->sizeHint().height();
  WindowView* raw = &view;
  QObject::connect(combo, &QComboBox::activated, combo, [this, raw, index](int row) {
    if (applying_ > 0) return;
    // Choosing the entry shown again is a choice too (the drive selector goes to the root).
    ChooseListEntry(*raw->dialog, raw->dialog->Controls()[index].id, row);
    MarkDirty(*raw, index);
  });
  return combo;
}

// ---- showing the layer's state ---------------------------------------------------------------

bool QtRenderer::ApplyControl(WindowView& view, size_t index, bool everything) {
  const Control& control = view.dialog->Controls()[index];
  ControlView& shown = view.controls[index];
  // Cleared before the state is applied, so that a mark set in the meantime is kept for a later
  // pass.
  shown.dirty = false;
  bool complete = true;
  // Not const, because ApplyDropDownList shortens it before the widget is placed.
  QRect rect = PixelRect(control.placement, view.font->metrics);
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::OwnerDrawButton:
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox:
    case ControlKind::AutoRadioButton:
      ApplyButton(control, shown);
      break;
    case ControlKind::StaticText:
      static_cast<QLabel*>(shown.widget)->setText(DisplayText(FromText(control.text)));
      break;
    case ControlKind::Icon:
      ApplyIcon(control, shown, rect);
      break;
    case ControlKind::ListBox:
      // When this answers false the dirty mark is already gone, so the caller must use the answer
      // to come back for the rows. Placement and focus are still applied below.
      complete = ApplyListBox(control, shown, everything);
      break;
    case ControlKind::DropDownList:
      ApplyDropDownList(control, shown, rect);
      break;
  }
  ApplyPlacementAndFocus(*view.dialog, control, shown.widget, rect);
  return complete;
}

void QtRenderer::ApplyButton(const Control& control, ControlView& shown) {
  auto* button = static_cast<QAbstractButton*>(shown.widget);
  QString text = FromText(control.text);
  if (button->text() != text) {
    button->setText(text);
    // The layer answers mnemonics itself; the button must not take them as shortcuts.
    button->setShortcut(QKeySequence());
  }
  if (IsCheckable(control.kind)) {
    button->setCheckable(true);
    if (button->isChecked() != (control.check != 0)) {
      // Qt would uncheck the other radio buttons of the dialog, of every group, and refuse to
      // uncheck the last checked one; the layer has set each mark already.
      const bool exclusive = button->autoExclusive();
      button->setAutoExclusive(false);
      button->setChecked(control.check != 0);
      button->setAutoExclusive(exclusive);
    }
  }
}

void QtRenderer::ApplyIcon(const Control& control, ControlView& shown, const QRect& rect) {
  // The widget still has its old size here, since ApplyPlacementAndFocus resizes it afterwards.
  // Placing it first would hide a change of size from this test and leave the old pixmap.
  if (shown.shownIcon == control.text && shown.widget->size() == rect.size()) return;
  int side = std::min(rect.width(), rect.height());
  // An icon is drawn at the size of the platform's icons, within its control.
  side = std::min(side, QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize) * 2);
  static_cast<QLabel*>(shown.widget)->setPixmap(ProgramIconPixmap(FromText(control.text), side));
  shown.shownIcon = control.text;
}

bool QtRenderer::ApplyListBox(const Control& control, ControlView& shown, bool everything) {
  auto* list = static_cast<QListView*>(shown.widget);
  bool grew = shown.model->Pending();
  auto started = std::chrono::steady_clock::now();
  if (grew && !everything && started < shown.nextRows) return false;
  shown.model->Synchronize();
  int selection = control.selection;
  QItemSelectionModel* selectionModel = list->selectionModel();
  if (selection >= 0 && selection < shown.model->rowCount()) {
    QModelIndex entry = shown.model->index(selection);
    if (list->currentIndex() != entry || !selectionModel->isSelected(entry)) {
      selectionModel->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    }
    if (shown.shownSelection != selection || grew) {
      // Also lays the rows out, so that the time below includes it.
      list->scrollTo(entry, QAbstractItemView::EnsureVisible);
      shown.shownSelection = selection;
    }
  } else {
    if (selectionModel->hasSelection()) selectionModel->clearSelection();
    // A list chosen from the keys keeps its focus mark where the user moved it.
    auto* layerList = static_cast<LayerListView*>(list);
    if (!layerList->ChoosesOnKeys() && list->currentIndex().isValid()) selectionModel->clear();
    // A list refilled while it has the focus (a directory entered) shows its mark at once.
    if (layerList->ChoosesOnKeys() && list->hasFocus() && !list->currentIndex().isValid()) {
      layerList->MarkRow(0);
    }
    shown.shownSelection = -1;
  }
  if (grew) {
    auto finished = std::chrono::steady_clock::now();
    shown.nextRows = finished + (finished - started) * kRowsPause;
  }
  return true;
}

void QtRenderer::ApplyDropDownList(const Control& control, ControlView& shown, QRect& rect) {
  auto* combo = static_cast<QComboBox*>(shown.widget);
  shown.model->Synchronize();
  // An index past the last row becomes -1, which leaves the closed box without an entry.
  int selection = control.selection < shown.model->rowCount() ? control.selection : -1;
  if (combo->currentIndex() != selection) combo->setCurrentIndex(selection);
  // The template's height includes the dropped list.
  int itemHeight = std::max(1, combo->fontMetrics().height() + 2);
  // With a template height of 120, a closed height of 24 and items 16 high, (120 - 24) / 16 gives
  // 6 visible rows. The lower limits of 1 prevent a division by zero and a popup without rows.
  combo->setMaxVisibleItems(std::max(1, (rect.height() - shown.closedHeight) / itemHeight));
  rect.setHeight(shown.closedHeight);
}

void QtRenderer::ApplyPlacementAndFocus(const TDialog& dialog, const Control& control,
                                        QWidget* widget, const QRect& rect) {
  if (widget->geometry() != rect) widget->setGeometry(rect);
  if (widget->isEnabled() != control.enabled) widget->setEnabled(control.enabled);
  if (widget->isHidden() == control.visible) widget->setVisible(control.visible);
  if (dialog.FocusedItem() == control.id && control.visible && control.enabled &&
      widget->focusPolicy() != Qt::NoFocus && !widget->hasFocus()) {
    // As from the keyboard, so that the focus is drawn.
    widget->setFocus(Qt::TabFocusReason);
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  }
}
