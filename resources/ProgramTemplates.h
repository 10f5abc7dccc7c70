#pragma once

#include <span>

#include "platform/ui/DialogTemplate.h"

/// Every dialog template of the program, to install at start-up.
std::span<const DialogTemplate* const> ProgramDialogTemplates();
