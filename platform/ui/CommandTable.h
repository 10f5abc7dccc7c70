#pragma once

#include <span>

/// One entry of a dialog's command table: control id, notification code and handler.
template <class Dialog>
struct CommandEntry {
  int id;
  int notification;
  void (Dialog::*action)();
};

/// Runs the first entry of table that matches id and notification; answers whether one did.
template <class Dialog>
bool DispatchFromTable(Dialog& dialog, std::span<const CommandEntry<Dialog>> table, int id,
                       int notification) {
  for (const CommandEntry<Dialog>& entry : table) {
    if (entry.id == id && entry.notification == notification) {
      (dialog.*entry.action)();
      return true;
    }
  }
  return false;
}
