#include "resources/ProgramTemplates.h"

#include "resources/MainDialogTemplate.h"

std::span<const DialogTemplate* const> ProgramDialogTemplates() {
  static const DialogTemplate* const templates[] = {&kMainDialogTemplate};
  return templates;
}
