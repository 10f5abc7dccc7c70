/*
 * Shows five settings as check boxes and writes each click straight into the caller's Settings
 * object. Setup copies the flags into the marks; after that a click goes through the command table
 * to a handler, which flips the flag and sets the mark from it. Only a reference is held, so the
 * Settings object must outlive the dialog.
 */
#include "app/TOptionsDialog.h"

#include "platform/ui/WindowConstants.h"
#include "resources/OptionsDialogTemplate.h"

// Setup alone reads these rows. A further option also needs a handler, a command table entry and a
// larger bound here and in the declaration.
const OptionBox kOptionBoxes[5] = {
    {kIdOptionCrc32, &Settings::crc32},           {kIdOptionTextOut, &Settings::textout},
    {kIdOptionTimeIgnore, &Settings::timeignore}, {kIdOptionBadIgnore, &Settings::badignore},
    {kIdOptionLogFile, &Settings::logfile},
};

void ToggleOption(TDialog& dialog, int id, int& flag) {
  // A nonzero flag counts as on, so the result is 0 or 1 whatever was stored: 0 gives 1, 1 gives
  // 0, 5 gives 0.
  flag = flag ? 0 : 1;
  dialog.SetCheck(id, flag);
}

TOptionsDialog::TOptionsDialog(TWindow* parent, const char* templateName, Settings& settings)
    : TDialog(parent, templateName), settings_(settings) {}

TOptionsDialog::~TOptionsDialog() = default;

std::span<const CommandEntry<TOptionsDialog>> TOptionsDialog::CommandTable() {
  // Static, because the returned span only points at the array.
  static const CommandEntry<TOptionsDialog> table[] = {
      {IDOK, kNotifyClicked, &TOptionsDialog::CmClose},
      {kIdOptionCrc32, kNotifyClicked, &TOptionsDialog::CmCrc32},
      {kIdOptionTextOut, kNotifyClicked, &TOptionsDialog::CmTextOut},
      {kIdOptionTimeIgnore, kNotifyClicked, &TOptionsDialog::CmTimeIgnore},
      {kIdOptionBadIgnore, kNotifyClicked, &TOptionsDialog::CmBadIgnore},
      {kIdOptionLogFile, kNotifyClicked, &TOptionsDialog::CmLogFile},
  };
  return table;
}

bool TOptionsDialog::DispatchCommand(int id, int notification) {
  return DispatchFromTable(*this, CommandTable(), id, notification) ||
         TDialog::DispatchCommand(id, notification);
}

void TOptionsDialog::SetupWindow() {
  TDialog::SetupWindow();
  for (const OptionBox& box : kOptionBoxes) SetCheck(box.id, settings_.*box.flag);
}

void TOptionsDialog::CmClose() { CloseWindow(IDCANCEL); }
void TOptionsDialog::CmCrc32() { ToggleOption(*this, kIdOptionCrc32, settings_.crc32); }
void TOptionsDialog::CmTextOut() { ToggleOption(*this, kIdOptionTextOut, settings_.textout); }
void TOptionsDialog::CmTimeIgnore() {
  ToggleOption(*this, kIdOptionTimeIgnore, settings_.timeignore);
}
void TOptionsDialog::CmBadIgnore() {
  ToggleOption(*this, kIdOptionBadIgnore, settings_.badignore);
}
void TOptionsDialog::CmLogFile() { ToggleOption(*this, kIdOptionLogFile, settings_.logfile); }
