#pragma once

#include "platform/ui/DialogTemplate.h"

/// Name of the main dialog's template and of the program icon.
inline constexpr const char* kMainDialogName = "Korvelin";
/// The text of the version line.
inline constexpr const char* kVersionText = "Korvelin Version 1.7";

/// The main dialog "Korvelin": both views' controls in template order.
extern const DialogTemplate kMainDialogTemplate;
