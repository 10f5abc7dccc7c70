/*
 * Hands construction to the base dialog and adds no behaviour.
 */
#include "app/TStartDialog.h"

TStartDialog::TStartDialog(TWindow* parent, const char* templateName)
    : TDialog(parent, templateName) {}

TStartDialog::~TStartDialog() = default;
