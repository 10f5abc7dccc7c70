#pragma once

#include "platform/ui/DialogTemplate.h"

/// Name of the options dialog's template.
inline constexpr const char* kOptionsDialogName = "OPTIONS";

// Control identifiers of the options dialog; its Close button is the OK command (1).
inline constexpr int kIdOptionCrc32 = 101;       ///< `crc32`
inline constexpr int kIdOptionTextOut = 102;     ///< `textout`
inline constexpr int kIdOptionTimeIgnore = 103;  ///< `timeignore`
inline constexpr int kIdOptionBadIgnore = 105;   ///< `badignore`
inline constexpr int kIdOptionLogFile = 106;     ///< `logfile`

/// The options dialog "OPTIONS": a Close button and the five option check boxes.
extern const DialogTemplate kOptionsDialogTemplate;
