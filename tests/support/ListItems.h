#pragma once

#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Dialog.h"

/// The file system path recorded for entry index of list id (see TDialog::SetItemFilePath), or
/// an empty text.
inline std::string ItemFilePath(const TDialog& dialog, int id, int index) {
  const Control* control = dialog.FindControl(id);
  if (control == nullptr || !control->IsList() || index < 0 || static_cast<size_t>(index) >= control->entries.Size()) {
    return std::string();
  }
  return control->entries.FilePath(static_cast<size_t>(index));
}
