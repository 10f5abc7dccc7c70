#pragma once

#include <climits>
#include <cstddef>
#include <string>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ListEntries.h"

/// The whole state of one control, held by the layer; a renderer only shows it.
struct Control {
  const ControlTemplate* source = nullptr;
  int id = 0;
  ControlKind kind = ControlKind::StaticText;
  unsigned style = 0;
  std::string text;
  bool visible = false;
  bool enabled = true;
  int check = 0;    ///< mark of a check box or radio button: 0 or 1
  Rect placement;   ///< in dialog units, relative to the dialog's client area
  ListEntries entries;  ///< list boxes and drop-down lists
  int selection = -1;   ///< selected entry, -1 for none

  // Limits that tests set to make a list report its failures; unlimited by default.
  size_t capacity = SIZE_MAX;          ///< more entries than this: LB_ERRSPACE
  size_t insertErrorAt = SIZE_MAX;     ///< an insertion when the list holds this many: LB_ERR
  bool countFails = false;             ///< the count query reports LB_ERR
  size_t textFailsAt = SIZE_MAX;       ///< the text query of this index reports LB_ERR

  bool IsList() const { return kind == ControlKind::ListBox || kind == ControlKind::DropDownList; }
  bool IsSorted() const { return (style & kStyleSorted) != 0; }
};
