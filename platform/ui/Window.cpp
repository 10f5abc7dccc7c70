/*
 * Holds the base window's default hooks and reports changes to the current renderer. A caption set
 * before creation is only stored, and repaints need a live window.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Renderer.h"

TWindow::TWindow(TWindow* parent) : parent_(parent) {}

TWindow::~TWindow() = default;

void TWindow::SetupWindow() {}

bool TWindow::IdleAction(long) { return false; }

bool TWindow::CanClose() { return true; }

void TWindow::SetCaption(const char* caption) {
  caption_ = caption ? caption : "";
  if (created_) CurrentRenderer().WindowChanged(*this);
}

void TWindow::UpdateWindow() {
  if (IsWindow()) CurrentRenderer().Repaint(*this);
}
