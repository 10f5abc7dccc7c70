/*
 * Creates the main dialog with a renderer of the fixture's own, so tests can work its controls and
 * read its lists.
 */
#include "tests/support/MainDialogFixture.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Renderer.h"
#include "resources/MainDialogTemplate.h"
#include "resources/ProgramTemplates.h"

namespace {
// Called while dialog_ is being constructed, so the templates are installed before the dialog gets
// its name.
const char* InstallTemplates() {
  InstallDialogTemplates(ProgramDialogTemplates());
  return kMainDialogName;
}
}  // namespace

MainDialogFixture::MainDialogFixture() : dialog_(nullptr, InstallTemplates()) {
  renderer.SetEchoMessageBoxes(false);
  SetRenderer(&renderer);
  window = &dialog_;
  process = &processValues;
  view = this;
  dialog_.Create();
  for (int& enabled : listEnabled) enabled = 1;
}

// The renderer belongs to the fixture, so its registration must not outlive it.
MainDialogFixture::~MainDialogFixture() { SetRenderer(nullptr); }

std::vector<std::string> MainDialogFixture::Entries(int id) const {
  std::vector<std::string> entries;
  int count = dialog_.GetCount(id);
  for (int i = 0; i < count; ++i) entries.push_back(dialog_.GetText(id, i));
  return entries;
}
