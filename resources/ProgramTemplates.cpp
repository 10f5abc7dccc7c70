/*
 * Collects the program's four dialog templates in one list; a new template has to be added to it.
 */
#include "resources/ProgramTemplates.h"

#include "resources/InfoDialogTemplate.h"
#include "resources/MainDialogTemplate.h"
#include "resources/OptionsDialogTemplate.h"
#include "resources/StartupDialogTemplate.h"

std::span<const DialogTemplate* const> ProgramDialogTemplates() {
  // Static, because the returned span only points at this array.
  static const DialogTemplate* const templates[] = {&kMainDialogTemplate, &kOptionsDialogTemplate,
                                                    &kInfoDialogTemplate, &kStartupDialogTemplate};
  return templates;
}
