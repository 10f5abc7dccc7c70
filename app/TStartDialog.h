#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

/// The information dialog: a description of the product; its OK button closes it through the
/// base dialog's own handling.
class TStartDialog : public TDialog {
 public:
  TStartDialog(TWindow* parent, const char* templateName);
  ~TStartDialog() override;
};
