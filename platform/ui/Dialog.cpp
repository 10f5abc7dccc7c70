#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/system/StringCompare.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WindowConstants.h"

TDialog::TDialog(TWindow* parent, const char* templateName)
    : TWindow(parent), template_(FindDialogTemplate(templateName)) {
  // An unknown template name falls back to this empty template, so template_ is never null and
  // Create simply makes a dialog without controls. It is static because template_ keeps pointing
  // at it.
  static const DialogTemplate empty{"", "", 0, 0, 0, 0, 0, "", 8, {}};
  if (template_ == nullptr) template_ = &empty;
  caption_ = template_->caption ? template_->caption : "";
}

// Messages still queued for this dialog would otherwise reach a deleted object.
TDialog::~TDialog() {
  if (EventLoop* loop = CurrentEventLoop()) loop->ForgetTarget(this);
}

// A second call while the window exists returns at once and keeps the controls' current state.
// After a Destroy, a new call rebuilds every control from the template, so earlier texts, marks
// and entries are lost.
bool TDialog::Create() {
  if (IsWindow()) return true;
  controls_.clear();
  controls_.reserve(template_->controls.size());
  for (const ControlTemplate& source : template_->controls) {
    Control& control = controls_.emplace_back();
    // Points into the template's own control array, which therefore has to outlive the dialog.
    control.source = &source;
    control.id = source.id;
    control.kind = source.kind;
    control.style = source.style;
    control.text = source.text ? source.text : "";
    control.visible = (source.style & kStyleVisible) != 0;
    control.enabled = (source.style & kStyleDisabled) == 0;
    control.placement = RectFromPosition(source.x, source.y, source.width, source.height);
  }
  // The index must exist before the renderer and SetupWindow run, since both may look controls up
  // by id. SetupWindow comes last so that an override finds the controls and the renderer's window
  // ready to fill.
  IndexControls();
  MarkCreated();
  CurrentRenderer().WindowCreated(*this);
  SetupWindow();
  return true;
}

int TDialog::Execute() {
  EventLoop* loop = CurrentEventLoop();
  modal_ = true;
  Create();
  MarkVisible(true);
  CurrentRenderer().ModalBegins(*this);
  CurrentRenderer().WindowShown(*this);
  // Exec returns once the dialog is no longer a window. Without a loop nothing waits, and the
  // dialog is destroyed below with IDCANCEL.
  if (loop != nullptr) loop->Exec(this);
  // Covers a loop that ended while the dialog was still open; a dialog closed in the normal way
  // keeps the code it was closed with.
  if (IsWindow()) Destroy(IDCANCEL);
  CurrentRenderer().ModalEnds(*this);
  modal_ = false;
  return resultCode_;
}

void TDialog::CloseWindow(int resultCode) {
  if (IsWindow() && CanClose()) Destroy(resultCode);
}

// Does not ask CanClose; CloseWindow is the variant that does. A call on a dialog that is already
// destroyed leaves the first result code in place.
void TDialog::Destroy(int resultCode) {
  if (!IsWindow()) return;
  resultCode_ = resultCode;
  // Marking comes before the calls below, so a nested Destroy returns at once and the frame sees
  // its client as gone.
  MarkDestroyed();
  MarkVisible(false);
  CurrentRenderer().WindowDestroyed(*this);
  if (EventLoop* loop = CurrentEventLoop()) loop->ForgetTarget(this);
  // Only a frame that holds this dialog as its client goes down with it; a dialog that merely has
  // a frame as parent leaves that frame open.
  if (auto* frame = dynamic_cast<TFrameWindow*>(Parent()); frame && frame->Client() == this) {
    frame->ClientDestroyed();
  }
}

bool TDialog::DispatchCommand(int id, int notification) {
  if (notification != kNotifyClicked) return false;
  if (id == IDOK || id == IDCANCEL) {
    // The command counts as handled even when CanClose refuses and the dialog stays open.
    CloseWindow(id);
    return true;
  }
  return false;
}

void TDialog::IndexControls() {
  slotOfId_.clear();
  if (controls_.empty()) return;
  // Ids 100, 101 and 105 give a span of 6 and the table 1, 2, 0, 0, 0, 3. The span is computed in
  // 64 bits because the difference of two int ids can overflow an int.
  const auto [lowest, highest] = std::minmax_element(
      controls_.begin(), controls_.end(), [](const Control& a, const Control& b) { return a.id < b.id; });
  const int64_t span = static_cast<int64_t>(highest->id) - lowest->id + 1;
  // Templates number their controls closely; one that spreads them wider keeps the search.
  if (span > kMaxIndexedIdSpan) return;
  lowestId_ = lowest->id;
  slotOfId_.assign(static_cast<size_t>(span), 0);
  // Runs backwards so that the first of several controls with the same id is written last and
  // wins, as it does in the linear search.
  for (size_t index = controls_.size(); index-- > 0;) {
    slotOfId_[static_cast<size_t>(static_cast<int64_t>(controls_[index].id) - lowestId_)] =
        static_cast<unsigned>(index + 1);
  }
}

Control* TDialog::FindControl(int id) {
  return const_cast<Control*>(static_cast<const TDialog*>(this)->FindControl(id));
}

const Control* TDialog::FindControl(int id) const {
  // An empty table means that there are no controls or that their ids spread too wide to index.
  if (slotOfId_.empty()) {
    for (const Control& control : controls_) {
      if (control.id == id) return &control;
    }
    return nullptr;
  }
  const int64_t offset = static_cast<int64_t>(id) - lowestId_;
  if (offset < 0 || offset >= static_cast<int64_t>(slotOfId_.size())) return nullptr;
  // With lowest id 100, id 105 has offset 5; a slot of 3 there means controls_[2]. Slot 0 marks a
  // gap between ids.
  const unsigned slot = slotOfId_[static_cast<size_t>(offset)];
  return slot != 0 ? &controls_[slot - 1] : nullptr;
}

void TDialog::NotifyChanged(const Control& control) {
  if (IsWindow()) CurrentRenderer().ControlChanged(*this, control);
}

void TDialog::SetItemText(int id, const char* text) {
  Control* control = FindControl(id);
  if (control == nullptr) return;
  control->text = text ? text : "";
  NotifyChanged(*control);
}

std::string TDialog::ItemText(int id) const {
  const Control* control = FindControl(id);
  return control ? control->text : std::string();
}

void TDialog::ShowItem(int id, bool show) {
  Control* control = FindControl(id);
  // An unchanged state returns early and spares the renderer a notification.
  if (control == nullptr || control->visible == show) return;
  control->visible = show;
  // A control that disappears cannot keep the keyboard focus.
  if (!show && focus_ == id) focus_ = 0;
  NotifyChanged(*control);
}

void TDialog::EnableItem(int id, bool enable) {
  Control* control = FindControl(id);
  if (control == nullptr || control->enabled == enable) return;
  control->enabled = enable;
  // A disabled control loses the focus as a hidden one does, before the renderer is told, so it
  // already sees the new focus.
  if (!enable && focus_ == id) focus_ = 0;
  NotifyChanged(*control);
}

bool TDialog::IsItemVisible(int id) const {
  const Control* control = FindControl(id);
  return control && control->visible;
}

bool TDialog::IsItemEnabled(int id) const {
  const Control* control = FindControl(id);
  return control && control->enabled;
}

void TDialog::SetCheck(int id, int state) {
  Control* control = FindControl(id);
  if (control == nullptr) return;
  control->check = state ? 1 : 0;
  NotifyChanged(*control);
}

int TDialog::GetCheck(int id) const {
  const Control* control = FindControl(id);
  return control ? control->check : 0;
}

int TDialog::AddString(int id, const char* text) {
  Control* control = FindControl(id);
  if (control == nullptr || !control->IsList() || text == nullptr) return LB_ERR;
  // In a sorted list the position comes from a search without regard to case, which relies on the
  // entries being in that order already; InsertString does not check it.
  int index = control->IsSorted()
                  ? static_cast<int>(control->entries.UpperBound(text, lstrcmpiA))
                  : -1;
  return InsertString(id, index, text);
}

size_t TDialog::AddStrings(int id, std::vector<std::string> texts) {
  Control* control = FindControl(id);
  if (control == nullptr || !control->IsList()) return 0;
  ListEntries& entries = control->entries;
  // Single additions stop for good at the list's limits (the size they refuse at does not
  // change): the texts past them are the ones that would have been refused.
  size_t room = std::min(control->capacity, static_cast<size_t>(INT32_MAX));
  if (control->insertErrorAt >= entries.Size()) room = std::min(room, control->insertErrorAt);
  room = room > entries.Size() ? room - entries.Size() : 0;
  if (texts.size() > room) texts.resize(room);
  std::vector<const std::string*> order;
  order.reserve(texts.size());
  for (const std::string& text : texts) order.push_back(&text);
  const bool sorted = control->IsSorted();
  auto before = [](const std::string* a, const std::string* b) { return lstrcmpiA(a->c_str(), b->c_str()) < 0; };
  // A sort that keeps equal names in their order puts each text where adding them one by one
  // would have: after every entry of an equal name, the earlier texts among them.
  if (sorted && !std::is_sorted(order.begin(), order.end(), before)) {
    std::stable_sort(order.begin(), order.end(), before);
  }
  // Once a text goes at the end, every later one does too: none sorts before it.
  bool atEnd = !sorted || entries.Size() == 0;
  size_t added = 0;
  for (const std::string* text : order) {
    int index = -1;
    if (!atEnd && lstrcmpiA(text->c_str(), entries.At(entries.Size() - 1).c_str()) < 0) {
      index = static_cast<int>(entries.UpperBound(text->c_str(), lstrcmpiA));
    } else {
      atEnd = true;
    }
    if (InsertString(id, index, text->c_str()) < 0) break;
    ++added;
  }
  return added;
}

int TDialog::InsertString(int id, int index, const char* text) {
  Control* control = FindControl(id);
  if (control == nullptr || !control->IsList() || text == nullptr) return LB_ERR;
  ListEntries& entries = control->entries;
  // The two limits are tested before anything changes, so a refused insertion leaves entries and
  // selection as they were.
  if (entries.Size() == control->insertErrorAt) return LB_ERR;
  // The INT32_MAX bound keeps every index and count representable in the int results.
  if (entries.Size() >= control->capacity || entries.Size() >= static_cast<size_t>(INT32_MAX)) {
    return LB_ERRSPACE;
  }
  size_t position = index < 0 ? entries.Size() : static_cast<size_t>(index);
  if (position > entries.Size()) return LB_ERR;
  // A list that cannot grow for lack of memory says so as a full list does.
  try {
    entries.Insert(position, text);
  } catch (const std::bad_alloc&) {
    return LB_ERRSPACE;
  }
  // Keeps the same entry selected: with entry 2 selected, an insertion at 1 or 2 moves the
  // selection to 3, one at 3 leaves it alone.
  if (control->selection >= 0 && static_cast<size_t>(control->selection) >= position) {
    ++control->selection;
  }
  if (IsWindow()) CurrentRenderer().ListInserted(*this, *control, position);
  return static_cast<int>(position);
}

int TDialog::DeleteString(int id, int index) {
  Control* control = FindControl(id);
  if (control == nullptr || !control->IsList() || index < 0 ||
      static_cast<size_t>(index) >= control->entries.Size()) {
    return LB_ERR;
  }
  control->entries.Erase(static_cast<size_t>(index));
  // Deleting the selected entry leaves none selected. Deleting an earlier one shifts the selection
  // down, so with 3 selected, deleting 1 gives 2.
  if (control->selection == index) {
    control->selection = -1;
  } else if (control->selection > index) {
    --control->selection;
  }
  if (IsWindow()) CurrentRenderer().ListErased(*this, *control, static_cast<size_t>(index));
  return static_cast<int>(control->entries.Size());
}

void TDialog::ResetContent(int id) {
  Control* control = FindControl(id);
  if (control == nullptr || !control->IsList()) return;
  control->entries.Clear();
  control->selection = -1;
  if (IsWindow()) CurrentRenderer().ListCleared(*this, *control);
}

int TDialog::GetCount(int id) const {
  const Control* control = FindControl(id);
  if (control == nullptr || !control->IsList() || control->countFails) return LB_ERR;
  return static_cast<int>(control->entries.Size());
}

int TDialog::GetText(int id, int index, char* buffer, size_t capacity) const {
  const Control* control = FindControl(id);
  if (control == nullptr || !control->IsList() || index < 0 ||
      static_cast<size_t>(index) >= control->entries.Size() ||
      static_cast<size_t>(index) == control->textFailsAt) {
    if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
    return LB_ERR;
  }
  const std::string& text = control->entries.At(static_cast<size_t>(index));
  // A buffer of 4 receives "abc" from "abcdef" while the result is still 6, so a caller can detect
  // the cut. A null buffer just asks for the length.
  if (buffer != nullptr && capacity > 0) {
    size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
  }
  return static_cast<int>(text.size());
}

// Unlike the buffer variant, this one ignores textFailsAt, and its empty result can mean either a
// bad index or an empty entry.
std::string TDialog::GetText(int id, int index) const {
  const Control* control = FindControl(id);
  if (control == nullptr || !control->IsList() || index < 0 ||
      static_cast<size_t>(index) >= control->entries.Size()) {
    return std::string();
  }
  return control->entries.At(static_cast<size_t>(index));
}

int TDialog::SetItemFilePath(int id, int index, const char* path) {
  Control* control = FindControl(id);
  if (control == nullptr || !control->IsList() || index < 0 ||
      static_cast<size_t>(index) >= control->entries.Size()) {
    return LB_ERR;
  }
  control->entries.SetFilePath(static_cast<size_t>(index), path != nullptr ? path : "");
  return 0;
}

int TDialog::GetSelIndex(int id) const {
  const Control* control = FindControl(id);
  if (control == nullptr || !control->IsList() || control->selection < 0) return LB_ERR;
  return control->selection;
}

int TDialog::SetSelIndex(int id, int index) {
  Control* control = FindControl(id);
  if (control == nullptr || !control->IsList()) return LB_ERR;
  // A bad index also clears the existing selection, and the renderer is told even though the call
  // fails. The sign is tested before the cast because -1 would become a huge size_t.
  if (index < -1 || (index >= 0 && static_cast<size_t>(index) >= control->entries.Size())) {
    control->selection = -1;
    NotifyChanged(*control);
    return LB_ERR;
  }
  control->selection = index;
  NotifyChanged(*control);
  return index;
}

Rect TDialog::GetPlacement(int id) const {
  const Control* control = FindControl(id);
  return control ? control->placement : Rect{};
}

void TDialog::SetPlacement(int id, const Rect& placement) {
  Control* control = FindControl(id);
  if (control == nullptr) return;
  control->placement = placement;
  NotifyChanged(*control);
}

void TDialog::SetFocusItem(int id) {
  const Control* control = FindControl(id);
  if (control == nullptr) return;
  focus_ = id;
  NotifyChanged(*control);
}
