#include "platform/ui/DialogTemplate.h"

#include <vector>

#include "platform/system/StringCompare.h"

namespace {
std::vector<const DialogTemplate*>& Templates() {
  static std::vector<const DialogTemplate*> templates;
  return templates;
}
}  // namespace

void InstallDialogTemplates(std::span<const DialogTemplate* const> templates) {
  for (const DialogTemplate* added : templates) {
    bool known = false;
    for (const DialogTemplate* present : Templates()) known = known || present == added;
    if (!known) Templates().push_back(added);
  }
}

const DialogTemplate* FindDialogTemplate(const char* name) {
  if (name == nullptr) return nullptr;
  for (const DialogTemplate* present : Templates()) {
    if (lstrcmpiA(present->name, name) == 0) return present;
  }
  return nullptr;
}

const char* AccessibleNameOf(const DialogTemplate& dialogTemplate, int id) {
  for (const ControlName& named : dialogTemplate.accessibleNames) {
    if (named.id == id) return named.name;
  }
  return nullptr;
}
