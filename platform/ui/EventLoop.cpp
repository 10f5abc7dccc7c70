/*
 * Holds the current loop as a plain pointer, without owning it.
 */
#include "platform/ui/EventLoop.h"

namespace {
EventLoop* current = nullptr;
}  // namespace

EventLoop* CurrentEventLoop() { return current; }

void SetCurrentEventLoop(EventLoop* loop) { current = loop; }
