#pragma once

#include "platform/ui/DialogTemplate.h"

/// Name of the help dialog's template.
inline constexpr const char* kInfoDialogName = "INFO";
/// Identifier of static texts that have none of their own.
inline constexpr int kIdNoControl = -1;

/// One line of the help text and the top of its static text in dialog units.
struct HelpLine {
  int y;
  const char* text;
};

/// The 28 lines of the help text, top to bottom.
extern const HelpLine kHelpLines[28];

/// The help dialog "INFO": an OK button and the help text, one static text a line.
extern const DialogTemplate kInfoDialogTemplate;
