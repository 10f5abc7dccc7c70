#pragma once

#include "platform/ui/DialogTemplate.h"

/// Name of the information dialog's template.
inline constexpr const char* kStartupDialogName = "STARTUP";
/// Identifier of the description paragraph, which has none of its own.
inline constexpr int kIdDescription = -1;
/// The description paragraph of the information dialog.
extern const char kDescriptionText[];

/// The information dialog "STARTUP": an OK button and the description of the product.
extern const DialogTemplate kStartupDialogTemplate;
